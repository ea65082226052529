// migrate: the plan of one migration between sub-populations, as index
// lists (the caller moves the rows itself).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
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

// numpy.random.choice(n, size, replace=False), with the integers as Python ints.
py::object drawWithoutReplacement(int64_t n, int64_t size) {
    return randomFn("choice")(py::int_(n), py::int_(size), py::arg("replace") = false);
}

py::object migrate(py::object PopSizes, py::object MIGR, py::object Structure, py::object Select,
                   py::object Replacement, py::object FitnVs, py::object Separate) {
    const float migr = rateArg(MIGR);
    const int32_t structure = int32Arg(Structure);
    const int32_t select = int32Arg(Select);
    const int32_t replacement = int32Arg(Replacement);
    py::module_& np = numpy();

    if (!PyList_Check(PopSizes.ptr())) fail(kPopSizesList);
    py::object sizesArray = np.attr("array")(PopSizes);
    if (truth(np.attr("any")(compare(sizesArray, py::int_(0), Py_LE)))) fail(kPopSize);
    const size_t subpop = static_cast<size_t>(py::len(PopSizes));
    // Sizes are held as int32: a larger one would wrap silently.
    if (truth(np.attr("any")(compare(sizesArray, py::int_(2147483648LL), Py_GE))))
        throw std::overflow_error("value too large to convert to int");
    auto sizes = readVector<int32_t>(astype<int32_t>(sizesArray), subpop);
    if (subpop < 2) fail(kSubpop);
    if (!(migr > 0.0f && migr <= 1.0f)) fail(kMigr);
    if (structure < 0 || structure > 2) fail(kStructure);
    if (select != 0 && select != 1) fail(kSelect);
    if (replacement < 0 || replacement > 2) fail(kReplacement);
    const bool ranked = select == 1 || replacement == 2;
    if (ranked && FitnVs.is_none()) fail(kFitnVs);

    // Local indices from the highest fitness to the lowest (NumPy's default
    // sort of the negated first column: NaN last).
    std::vector<py::object> rank;
    if (ranked)
        for (size_t i = 0; i < subpop; ++i) {
            py::object column = FitnVs[py::int_(i)].attr("T")[py::int_(0)];
            rank.push_back(astype<int32_t>(np.attr("argsort")(-column)));
        }
    if (!PyBool_Check(Separate.ptr())) fail(kSeparate);
    const bool separate = Separate.ptr() == Py_True;

    py::array fromPlaces = np.attr("empty")(py::int_(subpop), dtypeOf<int32_t>());
    {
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
        sources(out<int32_t>(fromPlaces), subpop, structure, shift, steps.data());
    }

    // Individuals by local index (separated result) or by global index
    // (joined result; 64-bit, so a total past 2^31 cannot wrap).
    py::object everyone;
    if (!separate) everyone = np.attr("arange")(np.attr("sum")(sizes.keep, py::arg("dtype") = dtypeOf<int64_t>()));
    int64_t offset = 0;
    std::vector<py::object> emigrants(subpop), natives(subpop);
    for (size_t i = 0; i < subpop; ++i) {
        const int32_t popsize = sizes.data[i];
        const int64_t count = migNum(popsize, migr);
        py::object index;
        if (separate) {
            index = np.attr("arange")(py::int_(popsize), py::arg("dtype") = dtypeOf<int32_t>());
        } else {
            index = everyone[py::slice(py::int_(offset), py::int_(offset + popsize), py::none())];
            offset += popsize;
        }
        py::object positions = select == 0 ? astype<int32_t>(drawWithoutReplacement(popsize, count))
                                           : rank[i][py::slice(py::none(), py::int_(count), py::none())];
        emigrants[i] = index[positions];
        if (replacement == 0)
            natives[i] = np.attr("delete")(index, positions);
        else if (replacement == 1)
            natives[i] = index[drawWithoutReplacement(popsize - count + 1, popsize - count)];
        else
            natives[i] = index[rank[i][py::slice(py::int_(count), py::none(), py::none())]];
    }

    const int32_t* from = out<int32_t>(fromPlaces);
    if (separate) {
        py::list aborigines, foreigners, emigrantLists;
        for (size_t i = 0; i < subpop; ++i) {
            aborigines.append(natives[i].attr("tolist")());
            emigrantLists.append(py::list(emigrants[i]));  // NumPy int32 scalars
        }
        for (size_t i = 0; i < subpop; ++i) foreigners.append(emigrantLists[static_cast<size_t>(from[i])]);  // shared, not copied
        return py::make_tuple(aborigines, foreigners, fromPlaces);
    }
    py::list indices;
    for (size_t i = 0; i < subpop; ++i) {
        py::list parts;
        parts.append(emigrants[static_cast<size_t>(from[i])]);
        parts.append(natives[i]);
        indices.append(np.attr("hstack")(parts).attr("tolist")());
    }
    return indices;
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
