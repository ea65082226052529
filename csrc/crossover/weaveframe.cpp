#include "crossover/weaveframe.hpp"

#include <algorithm>

namespace vemdar::weave {

Segments::Segments(const int32_t* geneId, size_t lind) : order_(lind), unit_(lind) {
    for (size_t j = 0; j < lind; ++j) order_[j] = j;
    // Stable: the positions of one identifier stay ascending.
    std::stable_sort(order_.begin(), order_.end(), [geneId](size_t x, size_t y) { return geneId[x] < geneId[y]; });
    start_.push_back(0);
    for (size_t p = 0; p < lind; ++p) {
        if (p > 0 && geneId[order_[p]] != geneId[order_[start_.back()]]) start_.push_back(p);
        unit_[order_[p]] = start_.size() - 1;
    }
    if (lind > 0) start_.push_back(lind);
}

namespace {

// Pairing mode (Half_N a bool) or global mode (a positive int, kept as the
// caller's object: the offspring count is min(Half_N, Nind)).
struct Mode {
    bool global;
    bool half;
    py::object count;
};

Mode modeArg(py::handle Half_N, const Err& fail) {
    if (Half_N.is_none()) return {false, false, {}};
    if (PyBool_Check(Half_N.ptr())) return {false, Half_N.ptr() == Py_True, {}};
    if (!PyLong_Check(Half_N.ptr()) || truth(compare(Half_N, py::int_(0), Py_LE))) fail(msg::kHalfN);
    return {true, false, py::reinterpret_borrow<py::object>(Half_N)};
}

// Rows that a call writes: Nind, Nind // 2, or min(Half_N, Nind) offspring.
size_t resultRows(const Mode& mode, size_t nind) {
    if (!mode.global) return mode.half ? nind / 2 : nind;
    if (truth(compare(py::int_(nind), mode.count, Py_LT))) return nind;
    return static_cast<size_t>(toInt32(mode.count));
}

// The identifiers as a C-contiguous one-dimensional int32 array (floats
// truncated as NumPy casts).  The routines only read them, so the caller's
// own array is used when it already has that form.  Fewer identifiers than
// genes are refused instead of being read past their end.
py::array geneIdArg(py::handle GeneID, size_t lind, const Err& fail) {
    ReadBuf<int32_t> buf = readBuffer<int32_t>(asContiguous<int32_t>(GeneID));
    requireDimensions(buf.keep, 1);  // of any length
    if (buf.size < lind) fail(msg::kGeneID);
    return buf.keep;
}

template <class T>
py::object crossMatrix(const Operator& op, Routine<T> routine, py::handle chrom, int32_t nindArg, int32_t lindArg,
                       const Mode& mode, py::handle GeneID, Job job) {
    py::array ids;
    // The element count the routine reads: also refuses shapes of other than
    // two dimensions, whatever `shape` reported.
    ReadBuf<T> src = readMatrix<T>(chrom, static_cast<size_t>(nindArg), static_cast<size_t>(lindArg));
    job.nind = static_cast<size_t>(nindArg);
    job.lind = static_cast<size_t>(lindArg);
    if (!GeneID.is_none()) {
        ids = geneIdArg(GeneID, job.lind, op.fail);
        job.geneId = static_cast<const int32_t*>(ids.data());
    }
    const size_t rows = resultRows(mode, job.nind);
    job.num = mode.global ? rows : 0;
    py::array result = empty2<T>(py::int_(rows), py::int_(job.lind));
    if (op.skipGeneless && job.lind == 0 && job.nind >= 2) return result;
    routine(src.data, out<T>(result), job);
    return result;
}

py::object crossMatrix(const Operator& op, py::handle OldChrom, const Mode& mode, py::handle GeneID, const Job& job) {
    const int32_t nind = toInt32(shapeAt(OldChrom, 0));
    const int32_t lind = toInt32(shapeAt(OldChrom, 1));
    if (nind == 1) return OldChrom.attr("copy")();
    py::object chrom = contiguous(OldChrom);
    py::object dtype = chrom.attr("dtype");
    if (dtype.equal(dtypeOf<double>()))
        return crossMatrix<double>(op, op.real, chrom, nind, lind, mode, GeneID, job);
    if (dtype.equal(dtypeOf<int64_t>()))
        chrom = astype<int32_t>(chrom);  // unsafe cast: values outside int32 wrap
    else if (!dtype.equal(dtypeOf<int32_t>()))
        return py::none();
    return crossMatrix<int32_t>(op, op.whole, chrom, nind, lind, mode, GeneID, job);
}

// Crosses the int32 matrix of row indices (one column per chromosome, every
// column 0 .. Nind-1) as a gene matrix, then gathers each chromosome matrix
// by its crossed column.
py::object crossList(const Operator& op, py::handle chroms, const Mode& mode, Job job) {
    const size_t chromNum = static_cast<size_t>(PyList_GET_SIZE(chroms.ptr()));
    if (chromNum == 0) op.fail(msg::kEmptyList);
    py::object first = chroms[py::int_(0)];
    const int32_t nind = toInt32(shapeAt(first, 0));
    if (nind == 1) return chroms.attr("copy")();
    py::array indices = empty2<int32_t>(py::int_(nind), py::int_(chromNum));  // NumPy refuses a negative count
    job.nind = static_cast<size_t>(nind);
    job.lind = chromNum;
    int32_t* idx = out<int32_t>(indices);
    for (size_t r = 0; r < job.nind; ++r) std::fill_n(idx + r * chromNum, chromNum, static_cast<int32_t>(r));
    const size_t rows = resultRows(mode, job.nind);
    job.num = mode.global ? rows : 0;
    py::array crossed = empty2<int32_t>(py::int_(rows), py::int_(chromNum));
    op.whole(idx, out<int32_t>(crossed), job);

    py::object all = py::reinterpret_steal<py::object>(PySlice_New(nullptr, nullptr, nullptr));
    py::list result;
    for (size_t i = 0; i < chromNum; ++i) {
        py::object column = crossed[py::make_tuple(all, i)];
        py::object chrom = chroms[py::int_(i)];
        result.append(chrom[column]);
    }
    return result;
}

}  // namespace

py::object cross(const Operator& op, py::handle OldChrom, py::handle rateArg, py::handle Half_N, py::handle GeneID,
                 py::handle Parallel) {
    py::object rate = rateArg.is_none() ? py::float_(op.defaultRate) : py::reinterpret_borrow<py::object>(rateArg);
    bool parallel = false;
    if (op.parallelFirst) parallel = parallelArg(Parallel, op.fail, op.parallelMessage);
    if (outsideUnit(rate)) op.fail(op.rateMessage);
    if (!op.parallelFirst) parallel = parallelArg(Parallel, op.fail, op.parallelMessage);
    const Mode mode = modeArg(Half_N, op.fail);
    const double pc = floatOf(rate);

    const int32_t seed = drawSeed();
    const Job job{0, 0, 0, mode.global, mode.half, seed, parallel, pc, nullptr};
    if (PyList_Check(OldChrom.ptr())) return crossList(op, OldChrom, mode, job);
    return crossMatrix(op, OldChrom, mode, GeneID, job);
}

}  // namespace vemdar::weave
