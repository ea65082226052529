#include "sorting/frame.hpp"

#include <limits>

#include "sorting/levels.hpp"
#include "sorting/punished.hpp"

namespace vemdar::sorting {

namespace {

// `maxormins`: an ndarray of one dimension with one entry per column of
// ObjV, the tests in this order (the last reads ObjV's second dimension).
void checkMaxormins(py::handle maxormins, py::handle objv, const Err& fail) {
    if (!isArray(maxormins) || py::reinterpret_borrow<py::array>(maxormins).ndim() != 1) fail(obj::msg::kMaxormins);
    if (!shapeAt(maxormins, 0).equal(shapeAt(objv, 1))) fail(obj::msg::kMaxormins);
}

// The frame's CV step: CV's checks, then the punishment of the working
// matrix `work` (the sign adjustment, or none without maxormins) of ObjV
// (`objv`, of `nd` dimensions), returned; where ObjV has not two dimensions
// `work` is returned as it is, to be refused later.
py::object punishedWork(const py::object& objv, long nd, py::object work, py::handle CV, const Err& fail, Frame& f) {
    obj::checkCV(CV, shapeAt(objv, 0), fail, obj::msg::kCVndim, obj::msg::kCVrows);
    if (nd < 2) shapeAt(objv, 1);  // the punishment reads the column count
    if (nd != 2) return work;
    // The sign adjustment is the call's own: punished in place.
    if (work) return obj::punishInPlace(py::reinterpret_borrow<py::array>(work), CV);
    // Without maxormins ObjV is copied only where the sort cannot rank the
    // punished rows itself (and where no row is infeasible, the punishment
    // changes nothing).
    auto x = readBuffer<double>(objv);
    requireDimensions(x.keep, 2);
    const size_t n = static_cast<size_t>(x.keep.shape(0)), m = static_cast<size_t>(x.keep.shape(1));
    auto cv = obj::violations(CV, n);
    const size_t ncv = static_cast<size_t>(cv.keep.shape(1));
    switch (punishment(x.data, n, m, cv.data, ncv)) {
        case Punishment::none:
            break;
        case Punishment::sort:
            f.cv = std::move(cv);
            break;
        case Punishment::copy:
            return obj::punishInPlace(obj::float64Copy(x.keep), cv);
    }
    return x.keep;
}

}  // namespace

Frame frame(py::handle ObjV, py::handle needNum, py::handle needLevel, py::handle CV, py::handle maxormins,
            const Err& fail, Sort sort) {
    // A plain float64 matrix in C order is already what the conversion
    // gives: its flags, type and shape come from the array itself, without
    // the Python-level lookups (which a plain ndarray answers the same way).
    const bool plain = isPlainArray(ObjV) && isExact<double>(ObjV) && py::reinterpret_borrow<py::array>(ObjV).ndim() == 2;
    py::object objv = plain ? py::reinterpret_borrow<py::object>(ObjV) : asContiguous<double>(ObjV);
    const long nd = plain ? 2 : objv.attr("ndim").cast<long>();
    auto rows = [&](const py::object& a) {
        return plain && isPlainArray(a) ? py::int_(py::reinterpret_borrow<py::array>(a).shape(0)) : shapeAt(a, 0);
    };
    // Work on more than two dimensions is skipped: such a matrix is refused
    // once the checks have run.
    py::object work;
    if (!maxormins.is_none()) {
        checkMaxormins(maxormins, objv, fail);
        if (nd == 2) work = obj::signAdjust(objv, maxormins);
    }

    Frame f;
    py::object num = py::reinterpret_borrow<py::object>(needNum);
    py::object level = py::reinterpret_borrow<py::object>(needLevel);
    if (sort != Sort::elimination) {
        py::object nind = rows(objv);
        if (num.is_none()) num = nind;
        if (level.is_none()) level = nind;
        f.needNum = int32Arg(num);
        if (static_cast<unsigned long long>(std::max<int32_t>(f.needNum, 0)) > toSize(nind))
            f.needNum = static_cast<int32_t>(toSize(nind));
    }

    if (!CV.is_none()) work = punishedWork(objv, nd, std::move(work), CV, fail, f);
    if (!work) work = objv;

    if (sort == Sort::elimination) {
        // Defaults and clamp after the punishment; the clamp compares the
        // numbers as given (a needNum above Nind, however large, is Nind).
        py::object nind = rows(work);
        if (num.is_none()) num = nind;
        if (level.is_none()) level = nind;
        if (truth(compare(nind, num, Py_LT))) num = nind;
        f.needNum = int32Arg(num);
    }
    f.needLevel = int32Arg(level);

    // The tree-based sort refuses any other rank; the others read the
    // second dimension first (IndexError) and refuse more than two.
    if (sort != Sort::tree && nd < 2) shapeAt(work, 1);
    requireDimensions(nd, 2);
    f.work = readBuffer<double>(work);
    requireDimensions(f.work.keep, 2);
    f.nind = static_cast<size_t>(f.work.keep.shape(0));
    f.m = static_cast<size_t>(f.work.keep.shape(1));
    if (f.m > static_cast<size_t>(std::numeric_limits<int32_t>::max())) throw py::value_error("too many objectives");
    return f;
}

Stop stopRule(const std::vector<size_t>& perLevel, int64_t needNum, int64_t needLevel, Sort sort) {
    Stop s;
    if (needNum < 1) return s;
    const int64_t levels = static_cast<int64_t>(perLevel.size());
    const size_t need = static_cast<size_t>(needNum);
    size_t total = 0;
    if (sort == Sort::elimination) {
        // A pass runs while its number is at most needLevel and fewer than
        // needNum rows have a level; passes after the last level would level
        // nothing and only use up their numbers.
        int64_t L = 1;
        while (L <= needLevel && total < need) {
            if (L > levels) {
                L = needLevel + 1;
                break;
            }
            total += perLevel[static_cast<size_t>(L - 1)];
            ++L;
        }
        s.last = s.criLevel = L - 1;
        return s;
    }
    for (int64_t L = 1; L <= levels; ++L) {
        if (L > needLevel) {
            s.last = L - 1;
            s.criLevel = L;
            return s;
        }
        total += perLevel[static_cast<size_t>(L - 1)];
        if (total >= need) {
            s.last = s.criLevel = L;
            return s;
        }
    }
    // Not reached: needNum is at most the number of individuals.
    s.last = levels;
    s.criLevel = levels;
    return s;
}

bool withoutNaN(const Frame& f) { return f.cv || !hasNaN(f.work.data, f.work.size); }

py::tuple sortWithoutNaN(const Frame& f, Sort sort) {
    // Every row's level goes straight into the result, which the stop rule
    // then trims.
    py::array_t<double> levels(static_cast<py::ssize_t>(f.nind));
    double* out = levels.mutable_data();
    std::vector<size_t> perLevel;
    if (f.cv)
        punishedLevels(f.work.data, f.nind, f.m, f.cv->data, static_cast<size_t>(f.cv->keep.shape(1)), out, perLevel);
    else
        rowLevels(f.work.data, f.nind, f.m, out, perLevel);
    const Stop s = stopRule(perLevel, f.needNum, f.needLevel, sort);
    const double last = static_cast<double>(s.last);
    const double inf = std::numeric_limits<double>::infinity();
    // A select rather than a branch: whether a row is past the last level
    // kept follows no pattern the processor could predict.
    for (size_t i = 0; i < f.nind; ++i) out[i] = out[i] > last ? inf : out[i];
    return py::make_tuple(levels, py::int_(s.criLevel));
}

Unique numpyUnique(const Frame& f) {
    py::module_& np = numpy();
    py::tuple r = np.attr("unique")(f.work.keep, py::arg("axis") = 0, py::arg("return_inverse") = true,
                                    py::arg("return_counts") = true);
    Unique g;
    g.rows = readBuffer<double>(r[0]);
    g.u = static_cast<size_t>(g.rows.keep.shape(0));
    requireMatrix(g.rows.keep, g.u, f.m);
    auto inverse = readBuffer<int64_t>(np.attr("ravel")(r[1]));
    auto counts = readBuffer<int64_t>(r[2]);
    requireVector(inverse.keep, f.nind);
    requireVector(counts.keep, g.u);
    g.of.resize(f.nind);
    g.counts.resize(g.u);
    for (size_t i = 0; i < f.nind; ++i) {
        if (inverse.data[i] < 0 || static_cast<size_t>(inverse.data[i]) >= g.u)
            throw py::value_error("unique: inverse index out of range");
        g.of[i] = static_cast<size_t>(inverse.data[i]);
    }
    for (size_t i = 0; i < g.u; ++i) g.counts[i] = static_cast<size_t>(counts.data[i]);
    return g;
}

py::tuple result(const std::vector<int64_t>& groupLevel, const std::vector<size_t>& of, int64_t criLevel) {
    py::array_t<double> levels(static_cast<py::ssize_t>(of.size()));
    double* out = levels.mutable_data();
    const double inf = std::numeric_limits<double>::infinity();
    for (size_t i = 0; i < of.size(); ++i) {
        const int64_t L = groupLevel[of[i]];
        out[i] = L == 0 ? inf : static_cast<double>(L);
    }
    return py::make_tuple(levels, py::int_(criLevel));
}

}  // namespace vemdar::sorting
