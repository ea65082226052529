// migrate: the plan of one migration between sub-populations, as index
// lists (the caller moves the rows itself).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <numeric>
#include <optional>
#include <stdexcept>
#include <vector>

#include "common/help.hpp"
#include "common/module.hpp"

namespace {
namespace py = pybind11;
using namespace vemdar;

const Err fail{"migrate"};
constexpr const char* kPopSizesList = "The type of PopSizes must list. (输入参数PopSizes必须是list类型。)";
constexpr const char* kPopSize = "The size of every population must be bigger than 0. (种群规模必须大于0。)";
constexpr const char* kSubpop = "The number of populations must be bigger than 1. (种群数目必须大于1。)";
constexpr const char* kMigr = "Migration rate must be in (0, 1]. (子种群间的迁移概率MIGR必须在(0, 1]之间。)";
constexpr const char* kStructure = "Structure must be 0, 1 or 2. (迁移种群的结构Structure必须是0, 1或2。)";
constexpr const char* kSelect = "Select must be 0 or 1. (输入参数Select必须是0或1。)";
constexpr const char* kReplacement = "Replacement must be 0, 1 or 2. (输入参数Replacement必须是0，1或2。)";
constexpr const char* kFitnVs =
    "FitnVs must not be None when Select=1 or Replacement=2 . (当Select=1或Replacement=2时，必须传入FitnVs参数。)";
constexpr const char* kSeparate = "Separate must be True or False. (输入参数Separate必须是True或False。)";

// ---------------------------------------------------------------- routines

// The emigrant count: popsize times the rate, both in single precision,
// truncated toward zero, at least 1.  (Held in 64 bits: the rounded product
// of a size near 2^31 can pass the 32-bit range.)
int64_t migNum(int32_t popsize, float migr) {
    const float product = static_cast<float>(popsize) * migr;
    const int64_t n = static_cast<int64_t>(product);
    return n < 1 ? 1 : n;
}

// Source of every destination: Structure 0 shifts all by one drawn `shift`,
// 1 moves each by its own drawn step (-1 or +1), 2 takes the left
// neighbour; every result taken modulo the count, into 0 .. count - 1.
void sources(int32_t* from, size_t count, int32_t structure, int64_t shift, const int64_t* steps) {
    const int64_t n = static_cast<int64_t>(count);
    for (size_t i = 0; i < count; ++i) {
        const int64_t step = structure == 0 ? shift : structure == 1 ? steps[i] : -1;
        const int64_t s = (static_cast<int64_t>(i) + step) % n;
        from[i] = static_cast<int32_t>(s < 0 ? s + n : s);
    }
}

// Whether every position lies in 0 .. n - 1.
bool isInside(const std::vector<int64_t>& positions, int64_t n) {
    for (int64_t p : positions)
        if (p < 0 || p >= n) return false;
    return true;
}

// base + k for every local k in 0 .. n - 1 that is not among `taken` (all
// inside), in ascending order: what NumPy's delete leaves of an index
// vector.
std::vector<int64_t> remaining(const std::vector<int64_t>& taken, int64_t n, int64_t base) {
    std::vector<char> gone(static_cast<size_t>(n), 0);
    for (int64_t p : taken) gone[static_cast<size_t>(p)] = 1;
    std::vector<int64_t> kept;
    kept.reserve(static_cast<size_t>(n));
    for (int64_t k = 0; k < n; ++k)
        if (!gone[static_cast<size_t>(k)]) kept.push_back(base + k);
    return kept;
}

// ------------------------------------------------------------- Python part

// The rate as the interpreter converts a number to a float, then rounded to
// single precision (a magnitude past the largest float becomes infinite).
float rateArg(py::handle v) {
    const double d = PyFloat_AsDouble(v.ptr());
    if (d == -1.0 && PyErr_Occurred()) throw py::error_already_set();
    if (std::isfinite(d) && std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max()))
        return std::copysign(std::numeric_limits<float>::infinity(), static_cast<float>(d > 0 ? 1 : -1));
    return static_cast<float>(d);
}

py::object randomFn(const char* name) { return numpy().attr("random").attr(name); }

// NumPy's own RandomState type: the type of the global generator that
// NumPy made, numpy.random.mtrand._rand, rather than whatever the name
// numpy.random.mtrand.RandomState is bound to (a caller may have bound it to
// a subclass whose `choice` is their own).  Null where NumPy holds no such
// generator: then no `choice` counts as RandomState's own.  Looked up at the
// first call that asks and stored: the reference is never released, so
// nothing is destroyed at interpreter exit (as ndarrayType()).
PyTypeObject* randomStateType() {
    PYBIND11_CONSTINIT static py::gil_safe_call_once_and_store<PyTypeObject*> store;
    return store
        .call_once_and_store_result([]() -> PyTypeObject* {
            const py::object mtrand = py::getattr(numpy().attr("random"), "mtrand", py::none());
            const py::object generator = py::getattr(mtrand, "_rand", py::none());
            if (generator.is_none()) return nullptr;
            return reinterpret_cast<PyTypeObject*>(py::type::of(generator).release().ptr());
        })
        .get_stored();
}

// The RandomState whose own `choice` method `choice` is, bound to an
// instance of exactly NumPy's own type (randomStateType, which lets no
// attribute be replaced, on the type or the instance); null for anything
// else: another function, a subclass's instance or method.  NumPy builds bind the method as a Python
// method of a function object or as a built-in method, by release.
// Borrowed from `choice`.
PyObject* plainRandomState(py::handle choice) {
    PyObject* c = choice.ptr();
    PyObject* state = PyMethod_Check(c) ? PyMethod_GET_SELF(c) : PyCFunction_Check(c) ? PyCFunction_GET_SELF(c) : nullptr;
    PyTypeObject* const type = randomStateType();
    if (type == nullptr || state == nullptr || Py_TYPE(state) != type) return nullptr;
    if (PyMethod_Check(c)) {
        const py::object function = py::handle(reinterpret_cast<PyObject*>(type)).attr("choice");
        return PyMethod_GET_FUNCTION(c) == function.ptr() ? state : nullptr;
    }
    // Built-in methods are equal when they bind one C function to one object.
    const py::object own = py::reinterpret_borrow<py::object>(state).attr("choice");
    if (Py_TYPE(own.ptr()) != Py_TYPE(c)) return nullptr;
    const int same = PyObject_RichCompareBool(own.ptr(), c, Py_EQ);
    if (same < 0) throw py::error_already_set();
    return same == 1 ? state : nullptr;
}

// numpy.random.choice(n, size, replace=False), with the integers as Python
// ints (passed as a Python call passes them: the keyword by name, no dict).
py::object drawWithoutReplacement(py::handle choice, int64_t n, int64_t size) {
    const py::int_ population(n), count(size);
    const py::tuple keywords = py::make_tuple("replace");
    PyObject* args[] = {population.ptr(), count.ptr(), Py_False};
    return owned(PyObject_Vectorcall(choice.ptr(), args, 2, keywords.ptr()));
}

// What RandomState's own choice(n, size, replace=False) gives when
// 1 <= n and 0 <= size <= n (no error to raise): the first `size` entries
// of its permutation(n), which shuffles arange(n) in place.  Made here
// with the same draws: arange in C++, that RandomState's shuffle, the
// first entries read back.
std::vector<int64_t> permutationHead(PyObject* state, int64_t n, int64_t size) {
    py::array_t<int64_t> order(static_cast<py::ssize_t>(n));
    int64_t* p = order.mutable_data();
    std::iota(p, p + n, int64_t{0});
    const py::str shuffle("shuffle");
    owned(PyObject_CallMethodOneArg(state, shuffle.ptr(), order.ptr()));
    return std::vector<int64_t>(p, p + size);
}

// The sizes of a plain list (no subclass) of plain ints that fit 64 bits,
// read in C++; nothing for any other list, which NumPy converts.
std::optional<std::vector<long long>> plainSizes(py::handle list) {
    if (!PyList_CheckExact(list.ptr())) return std::nullopt;
    const Py_ssize_t n = PyList_GET_SIZE(list.ptr());
    std::vector<long long> sizes(static_cast<size_t>(n));
    for (Py_ssize_t i = 0; i < n; ++i) {
        PyObject* item = PyList_GET_ITEM(list.ptr(), i);
        if (!PyLong_CheckExact(item)) return std::nullopt;
        int overflow = 0;
        sizes[static_cast<size_t>(i)] = PyLong_AsLongLongAndOverflow(item, &overflow);
        if (overflow != 0) return std::nullopt;
    }
    return sizes;
}

// Checks of PopSizes, in order: a list, no size at most 0, each size held
// as int32 (a larger one would wrap silently: OverflowError).  The sizes as
// NumPy's array of the list, converted to int32; `subpop` its length.
std::vector<int32_t> popSizesArg(py::handle PopSizes) {
    if (!PyList_Check(PopSizes.ptr())) fail(kPopSizesList);
    if (const auto plain = plainSizes(PopSizes)) {
        for (long long v : *plain)
            if (v <= 0) fail(kPopSize);
        for (long long v : *plain)
            if (v >= 2147483648LL) throw std::overflow_error("value too large to convert to int");
        return std::vector<int32_t>(plain->begin(), plain->end());
    }
    py::module_& np = numpy();
    py::object sizesArray = np.attr("array")(PopSizes);
    if (truth(np.attr("any")(compare(sizesArray, py::int_(0), Py_LE)))) fail(kPopSize);
    const size_t subpop = static_cast<size_t>(py::len(PopSizes));
    if (truth(np.attr("any")(compare(sizesArray, py::int_(2147483648LL), Py_GE))))
        throw std::overflow_error("value too large to convert to int");
    auto sizes = readVector<int32_t>(astype<int32_t>(sizesArray), subpop);
    return std::vector<int32_t>(sizes.data, sizes.data + subpop);
}

struct Rules {
    float migr;
    int32_t structure, select, replacement;
    bool ranked() const { return select == 1 || replacement == 2; }
};

// The checks after the sizes, in order.
void checkRules(size_t subpop, const Rules& r, py::handle FitnVs) {
    if (subpop < 2) fail(kSubpop);
    if (!(r.migr > 0.0f && r.migr <= 1.0f)) fail(kMigr);
    if (r.structure < 0 || r.structure > 2) fail(kStructure);
    if (r.select != 0 && r.select != 1) fail(kSelect);
    if (r.replacement < 0 || r.replacement > 2) fail(kReplacement);
    if (r.ranked() && FitnVs.is_none()) fail(kFitnVs);
}

// Local indices of every sub-population from the highest fitness to the
// lowest (NumPy's default sort of the negated first column: NaN last).
std::vector<py::object> ranking(py::handle FitnVs, size_t subpop) {
    std::vector<py::object> rank;
    for (size_t i = 0; i < subpop; ++i) {
        py::object column = FitnVs[py::int_(i)].attr("T")[py::int_(0)];
        rank.push_back(astype<int32_t>(numpy().attr("argsort")(-column)));
    }
    return rank;
}

// FromPlaces: the source of every destination, after the draw its
// Structure makes.
py::array sourceMap(int32_t structure, size_t subpop) {
    int64_t shift = 0;
    std::vector<int64_t> steps;
    if (structure == 0) {
        shift = randomFn("randint")(py::int_(subpop)).cast<int64_t>();
    } else if (structure == 1) {
        py::list signs;
        signs.append(-1);
        signs.append(1);
        auto drawn = readVector<int64_t>(randomFn("choice")(signs, py::arg("size") = py::int_(subpop)), subpop);
        steps.assign(drawn.data, drawn.data + subpop);
    }
    py::array fromPlaces = py::array_t<int32_t>(static_cast<py::ssize_t>(subpop));
    sources(out<int32_t>(fromPlaces), subpop, structure, shift, steps.data());
    return fromPlaces;
}

// The entries of a plain one-dimensional int32 or int64 array; nothing for
// any other object.
std::optional<std::vector<int64_t>> plainIndices(py::handle a) {
    if (!isPlainArray(a) || py::reinterpret_borrow<py::array>(a).ndim() != 1) return std::nullopt;
    if (const auto v = plainBuffer<int32_t>(a)) return std::vector<int64_t>(v->data, v->data + v->size);
    if (const auto v = plainBuffer<int64_t>(a)) return std::vector<int64_t>(v->data, v->data + v->size);
    return std::nullopt;
}

// Positions within one sub-population, and their entries when C++ takes
// them: a plain integer vector whose entries all lie inside the index
// vector.
struct Positions {
    py::object array;
    std::optional<std::vector<int64_t>> inside;

    Positions(py::object a, int32_t popsize) : array(std::move(a)), inside(plainIndices(array)) {
        if (inside && !isInside(*inside, popsize)) inside.reset();
    }

    // Positions known to lie inside the vector, without an array.
    explicit Positions(std::vector<int64_t> within) : inside(std::move(within)) {}
};

// The positions numpy.random.choice(n, size, replace=False) draws (n at
// most the vector's length): from the permutation in C++ where `choice` is
// an unchanged RandomState's own and the sizes raise nothing, else from
// calling `choice`.
Positions drawnPositions(int64_t n, int64_t size, int32_t popsize) {
    const py::object choice = randomFn("choice");
    PyObject* state = plainRandomState(choice);
    if (state != nullptr && n >= 1 && size >= 0 && size <= n) return Positions(permutationHead(state, n, size));
    return Positions(drawWithoutReplacement(choice, n, size), popsize);
}

// Indices taken from an index vector: in C++ (`values`), or the array
// NumPy took where C++ does not (`array`, when set).
struct Taken {
    std::vector<int64_t> values;
    py::object array;

    bool byNumPy() const { return static_cast<bool>(array); }
};

// The individuals of one sub-population: index vector entry k is base + k
// (local indices in the separated result, global ones in the joined one).
// Positions inside the vector are taken in C++; any others (beyond it,
// negative, not a plain integer vector) by NumPy from the vector itself,
// which raises, wraps or shapes the result as it does.
struct Members {
    int64_t base;
    int32_t popsize;
    bool local;

    // The index vector: int32 local indices, or int64 global ones.
    py::object vector() const {
        if (local) return numpy().attr("arange")(py::int_(popsize), py::arg("dtype") = dtypeOf<int32_t>());
        return numpy().attr("arange")(py::int_(base), py::int_(base + popsize), py::arg("dtype") = dtypeOf<int64_t>());
    }

    // index[positions]
    Taken take(const Positions& p) const {
        if (!p.inside) return {{}, vector()[p.array]};
        Taken t{*p.inside, py::object()};
        for (int64_t& x : t.values) x += base;
        return t;
    }

    // numpy.delete(index, positions)
    Taken without(const Positions& p) const {
        if (!p.inside) return {{}, numpy().attr("delete")(vector(), p.array)};
        return {remaining(*p.inside, popsize, base), py::object()};
    }
};

// One sub-population's emigrants and the natives that stay, with its
// draws: the emigrant positions (Select 0), then the natives' (Replacement 1).
struct Moves {
    Taken emigrants, natives;
};

Moves moves(const Members& m, const Rules& r, const py::object* rank) {
    const int64_t count = migNum(m.popsize, r.migr);
    std::optional<Positions> leaving;
    if (r.select == 0) {
        // The drawn positions as int32: exact for those inside the vector.
        leaving.emplace(drawnPositions(m.popsize, count, m.popsize));
        if (!leaving->inside) leaving.emplace(astype<int32_t>(leaving->array), m.popsize);
    } else {
        leaving.emplace((*rank)[py::slice(py::none(), py::int_(count), py::none())], m.popsize);
    }
    Moves mv;
    mv.emigrants = m.take(*leaving);
    if (r.replacement == 0)
        mv.natives = m.without(*leaving);
    else if (r.replacement == 1)
        mv.natives = m.take(drawnPositions(m.popsize - count + 1, m.popsize - count, m.popsize));
    else
        mv.natives = m.take(Positions((*rank)[py::slice(py::int_(count), py::none(), py::none())], m.popsize));
    return mv;
}

py::list intList(const std::vector<int64_t>& v) {
    py::list l(v.size());
    for (size_t k = 0; k < v.size(); ++k) PyList_SET_ITEM(l.ptr(), k, py::int_(v[k]).release().ptr());
    return l;
}

// `list` of a plain one-dimensional array of n entries: its items taken one
// by one, as iterating takes them (without the formatted IndexError that
// ends the iteration).
py::list itemList(const py::array& a, size_t n) {
    py::list l(n);
    for (size_t k = 0; k < n; ++k)
        PyList_SET_ITEM(l.ptr(), k, owned(PySequence_GetItem(a.ptr(), static_cast<Py_ssize_t>(k))).release().ptr());
    return l;
}

// The separated result (Aborigines, Foreigners, FromPlaces): natives as
// Python ints (`tolist`); each source's emigrants one list of NumPy int32
// scalars (what `list` gives of an int32 array; those taken in C++ listed
// from one array of them all), shared by every destination it feeds.
py::object separated(const std::vector<Moves>& plan, py::array fromPlaces) {
    const size_t subpop = plan.size();
    std::vector<size_t> start(subpop + 1, 0);
    for (size_t i = 0; i < subpop; ++i) start[i + 1] = start[i] + plan[i].emigrants.values.size();
    py::array_t<int32_t> all(static_cast<py::ssize_t>(start[subpop]));
    for (size_t i = 0; i < subpop; ++i)  // local indices: int32
        std::copy(plan[i].emigrants.values.begin(), plan[i].emigrants.values.end(), all.mutable_data() + start[i]);
    const py::list scalars = itemList(all, start[subpop]);

    py::list aborigines, foreigners, emigrantLists;
    for (size_t i = 0; i < subpop; ++i) {
        const Taken& natives = plan[i].natives;
        aborigines.append(natives.byNumPy() ? natives.array.attr("tolist")() : intList(natives.values));
        const Taken& emigrants = plan[i].emigrants;
        emigrantLists.append(emigrants.byNumPy() ? owned(PySequence_List(emigrants.array.ptr()))
                                                 : owned(PyList_GetSlice(scalars.ptr(), static_cast<Py_ssize_t>(start[i]),
                                                                         static_cast<Py_ssize_t>(start[i + 1]))));
    }
    const int32_t* from = out<int32_t>(fromPlaces);
    for (size_t i = 0; i < subpop; ++i) foreigners.append(emigrantLists[static_cast<size_t>(from[i])]);
    return py::make_tuple(aborigines, foreigners, fromPlaces);
}

// The taken global indices as NumPy holds them: an int64 array.
py::object globalArray(const Taken& t) {
    if (t.byNumPy()) return t.array;
    py::array_t<int64_t> a(static_cast<py::ssize_t>(t.values.size()));
    std::copy(t.values.begin(), t.values.end(), a.mutable_data());
    return a;
}

// The joined result: for every destination the emigrants of its source,
// then its own natives, as global indices (Python ints); NumPy's hstack
// joins them where NumPy took either.
py::object joined(const std::vector<Moves>& plan, py::array fromPlaces) {
    const int32_t* from = out<int32_t>(fromPlaces);
    py::list indices;
    for (size_t i = 0; i < plan.size(); ++i) {
        const Taken& emigrants = plan[static_cast<size_t>(from[i])].emigrants;
        const Taken& natives = plan[i].natives;
        if (emigrants.byNumPy() || natives.byNumPy()) {
            py::list parts;
            parts.append(globalArray(emigrants));
            parts.append(globalArray(natives));
            indices.append(numpy().attr("hstack")(parts).attr("tolist")());
            continue;
        }
        std::vector<int64_t> members = emigrants.values;
        members.insert(members.end(), natives.values.begin(), natives.values.end());
        indices.append(intList(members));
    }
    return indices;
}

py::object migrate(py::object PopSizes, py::object MIGR, py::object Structure, py::object Select,
                   py::object Replacement, py::object FitnVs, py::object Separate) {
    const Rules rules{rateArg(MIGR), int32Arg(Structure), int32Arg(Select), int32Arg(Replacement)};
    const std::vector<int32_t> sizes = popSizesArg(PopSizes);
    const size_t subpop = sizes.size();
    checkRules(subpop, rules, FitnVs);
    const std::vector<py::object> rank = rules.ranked() ? ranking(FitnVs, subpop) : std::vector<py::object>();
    if (!PyBool_Check(Separate.ptr())) fail(kSeparate);
    const bool separate = Separate.ptr() == Py_True;

    py::array fromPlaces = sourceMap(rules.structure, subpop);
    std::vector<Moves> plan;
    int64_t offset = 0;  // global index of the sub-population's first individual (64-bit: no wrap past 2^31)
    for (size_t i = 0; i < subpop; ++i) {
        const Members members{separate ? 0 : offset, sizes[i], separate};
        plan.push_back(moves(members, rules, rules.ranked() ? &rank[i] : nullptr));
        offset += sizes[i];
    }
    return separate ? separated(plan, fromPlaces) : joined(plan, fromPlaces);
}

const std::string kHelp = help::text({R"(
migrate : funtcion - 种群间个体迁移(Migrate operator)

描述:
    本函数为多种群进化计算出一次迁移的方案：对每个种群给出迁出的个体、
    向它迁入个体的种群，以及留下的本地个体。本函数只计算下标，
    个体的迁移(染色体、目标函数值等矩阵的行的移动)由调用者自己完成。
    例如：有3个种群，规模均为2，MIGR = 0.5，Structure = 2，Select = 0，Replacement = 0，
    则每个种群迁出1个个体，FromPlaces为[2, 0, 1]。若3个种群随机选出迁出的个体依次为
    各自的第0、1、0号个体，则Separate为True时返回的Aborigines为[[1], [0], [1]]，
    Foreigners为[[0], [0], [1]]；Separate为False时返回的Indices为[[4, 1], [0, 2], [3, 5]]。

语法:
)",
    help::callForms("Aborigines, Foreigners, FromPlaces", "migrate", {"PopSizes", "MIGR"},
                    {"Structure", "Select", "Replacement", "FitnVs"}),
    help::callForms("Indices", "migrate",
                    {"PopSizes", "MIGR", "Structure", "Select", "Replacement", "FitnVs", "Separate"}, {}),
    R"(
输入参数:
    PopSizes    : list  - 各个种群的规模组成的列表，至少有2个种群，每个种群的规模都大于0。

    MIGR        : float - (可选参数)种群间的迁移概率，取值范围为(0, 1]，缺省时为0.2。
                          每个种群迁出int(种群规模 * MIGR)个个体(按单精度计算)，至少1个。

    Structure   : int   - (可选参数)迁移结构，缺省时为0。
                          0: 完全网状结构，所有种群按同一个随机偏移量选取迁入的来源种群；
                          1: 邻近结构，每个种群的来源种群是其左邻或右邻，随机选取；
                          2: 环状结构，每个种群的来源种群是其左邻。

    Select      : int   - (可选参数)迁出个体的选择方式，缺省时为0。
                          0: 随机选择(不重复)；1: 选择适应度最高的个体。

    Replacement : int   - (可选参数)留下的本地个体的选择方式，缺省时为0。
                          0: 迁出的个体离开种群，其余个体都留下；
                          1: 迁出的个体是副本，从本地下标0到(种群规模 - 迁出个数)中
                             随机(不重复)选取(种群规模 - 迁出个数)个个体留下；
                          2: 迁出的个体是副本，适应度最高的(迁出个数)个个体之外的个体都留下。

    FitnVs      : list  - (可选参数)各个种群的适应度列向量组成的列表，
                          当Select为1或Replacement为2时必须给定。

    Separate    : bool  - (可选参数)结果的形式，缺省时为True。

输出参数:
    Aborigines  : list  - (Separate为True时)各个种群留下的本地个体在本种群中的下标组成的列表。

    Foreigners  : list  - (Separate为True时)迁入各个种群的个体在其来源种群中的下标组成的列表；
                          来源相同的种群共用同一个列表。

    FromPlaces  : array - (Separate为True时)int32的一维数组，第i个元素是向第i个种群迁入个体的种群。

    Indices     : list  - (Separate为False时)迁移之后各个种群的成员在全体个体中的下标组成的列表：
                          先是迁入的个体，后是留下的本地个体。全体个体按种群顺序连续编号。
)"});

}  // namespace

PYBIND11_MODULE(migrate, m) {
    defOperator(m, "migrate", &migrate, kHelp, py::arg("PopSizes"), py::arg("MIGR") = 0.2,
                py::arg("Structure") = 0, py::arg("Select") = 0, py::arg("Replacement") = 0,
                py::arg("FitnVs") = py::none(), py::arg("Separate") = true);
}
