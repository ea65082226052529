// treelayer: non-dominated levels by the tree-based efficient sort.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/module.hpp"
#include "sorting/frame.hpp"
#include "sorting/help.hpp"
#include "sorting/levels.hpp"

namespace {
namespace py = pybind11;
using namespace vemdar;

// Messages: obj::msg::kMaxormins, kCVndim, kCVrows, in this order (the sort
// frame, sorting/frame.hpp).
const Err fail{"treelayer"};

// ------------------------------------------------------------ numeric part

// "No row", "no slot": the end marker of the tree links.
constexpr size_t kNone = SIZE_MAX;

// The trees of the tree-based sort over u rows of m >= 1 values: one tree
// per level, each node a row; node a keeps m - 1 child slots, numbered like
// the positions of its objective order (row a of `order`: the objectives 1
// to m - 1 from a's largest value to its smallest).  A child sits in slot k
// of its parent when position k is the first at which the child's value is
// smaller than the parent's (or does not compare with it).  Objective 0 is
// never compared: every member of a tree must stand before any row searched
// in it in ascending lexicographic order.
class LevelTree {
public:
    LevelTree(const double* rows, const int32_t* order, size_t u, size_t m);

    // Whether a member of the tree rooted at `root` dominates row p: p's
    // value is greater than or equal to the member's in every objective 1 to
    // m - 1.  The search goes depth first in ascending slot order and skips,
    // below every visited node, the slots after the first position at which
    // p is smaller; it records that position for the insertion.
    bool dominated(size_t p, size_t root);

    // Links p into the tree rooted at `root`; the last search of that tree
    // must have been for p and have found no dominating member.  The path
    // down to p's place follows only nodes that this search visited, so the
    // positions recorded for earlier candidates never need clearing.
    void insert(size_t p, size_t root);

private:
    size_t& child(size_t q, size_t slot) { return child_[q * slots_ + slot]; }

    const double* rows_;
    const int32_t* order_;
    size_t m_, slots_;
    std::vector<size_t> child_, first_, next_, parent_, prune_;
};

LevelTree::LevelTree(const double* rows, const int32_t* order, size_t u, size_t m)
    : rows_(rows),
      order_(order),
      m_(m),
      slots_(m - 1),
      child_(u * (m - 1), kNone),
      first_(u, m - 1),
      next_(u, m - 1),
      parent_(u, kNone),
      prune_(u, 0) {}

bool LevelTree::dominated(size_t p, size_t root) {
    const double* x = rows_ + p * m_;
    size_t q = root;
    for (;;) {
        const double* y = rows_ + q * m_;
        const int32_t* ord = order_ + q * slots_;
        size_t k = 0;
        while (k < slots_ && x[ord[k]] >= y[ord[k]]) ++k;
        if (k == slots_) return true;
        prune_[q] = k;
        if (first_[q] <= k) {
            q = child(q, first_[q]);
            continue;
        }
        // Climb to the nearest ancestor with a further child within its
        // pruning bound, and go on with that child.
        for (;;) {
            const size_t a = parent_[q];
            if (a == kNone) return false;
            if (next_[q] <= prune_[a]) {
                q = child(a, next_[q]);
                break;
            }
            q = a;
        }
    }
}

void LevelTree::insert(size_t p, size_t root) {
    size_t q = root;
    while (child(q, prune_[q]) != kNone) q = child(q, prune_[q]);
    const size_t s = prune_[q];
    child(q, s) = p;
    parent_[p] = q;
    if (first_[q] > s) {
        next_[p] = first_[q];
        first_[q] = s;
    } else {
        size_t b = child(q, first_[q]);
        while (next_[b] < s) b = child(q, next_[b]);
        next_[p] = next_[b];
        next_[b] = s;
    }
}

// The level-by-level sort over u distinct rows of m >= 1 values in
// ascending lexicographic order (the grouping of numpy.unique), with the
// objective order of every row.  Each level starts from its lowest row
// without a level as the root of its tree; every later row without a level
// is searched in that tree and, if no member dominates it, joins the level
// and the tree.  With m = 1 a level holds its root alone.  Levels are added
// until the rows with a level stand for needNum individuals or the next
// level would pass needLevel; criLevel counts the levels started.
void ndsort(const double* rows, size_t u, size_t m, int32_t needNum, int32_t needLevel, int64_t* level,
            int64_t& criLevel, const size_t* counts, const int32_t* order) {
    if (needNum < 1) return;
    LevelTree tree(rows, order, u, m);
    std::vector<size_t> open(u);  // the rows without a level, ascending
    for (size_t i = 0; i < u; ++i) open[i] = i;
    const size_t need = static_cast<size_t>(needNum);
    size_t total = 0;
    while (!open.empty()) {
        ++criLevel;
        if (criLevel > needLevel) return;
        const int64_t L = criLevel;
        const size_t root = open[0];
        level[root] = L;
        total += counts[root];
        size_t waiting = 0;
        for (size_t t = 1; t < open.size(); ++t) {
            const size_t p = open[t];
            if (m > 1 && !tree.dominated(p, root)) {
                level[p] = L;
                total += counts[p];
                tree.insert(p, root);
            } else {
                open[waiting++] = p;
            }
        }
        open.resize(waiting);
        if (total >= need) return;
    }
}

// ------------------------------------------------------------- Python part

py::object treelayer(py::object ObjV, py::object needNum, py::object needLevel, py::object CV, py::object maxormins) {
    const sorting::Frame f = sorting::frame(ObjV, needNum, needLevel, CV, maxormins, fail, sorting::Sort::tree);
    if (sorting::withoutNaN(f)) return sorting::sortWithoutNaN(f, sorting::Sort::tree);

    // NaN breaks the transitivity on which the one-sweep levels rest: the
    // tree search runs level by level on numpy.unique's grouping, with the
    // objective order that NumPy's argsort gives.
    sorting::Unique g = sorting::numpyUnique(f);
    py::module_& np = numpy();
    py::object tail = g.rows.keep[py::make_tuple(py::slice(py::none(), py::none(), py::none()),
                                                 py::slice(py::int_(1), py::none(), py::none()))];
    py::object order = np.attr("add")(astype<int32_t>(np.attr("argsort")(np.attr("negative")(tail), py::arg("axis") = 1)),
                                      py::int_(1));
    ReadBuf<int32_t> ord = readMatrix<int32_t>(order, g.u, f.m - 1);
    // The orders index the rows' objectives: NumPy's argsort gives 1 .. m-1,
    // but the grouping went through the methods of an ObjV subclass.
    for (size_t k = 0; k < ord.size; ++k)
        if (ord.data[k] < 0 || static_cast<size_t>(ord.data[k]) >= f.m)
            throw py::value_error("objective order out of range");
    std::vector<int64_t> level(g.u, 0);
    int64_t criLevel = 0;
    ndsort(g.rows.data, g.u, f.m, f.needNum, f.needLevel, level.data(), criLevel, g.counts.data(), ord.data);
    return sorting::result(level, g.of, criLevel);
}

const std::string kHelp = sorting::help::sortHelp({
    "treelayer",
    "基于T_ENS的快速非支配层级划分",
    R"(    本函数用基于树的高效非支配排序(Tree-based Efficient Non-dominated Sorting, T_ENS)
    对种群进行非支配层级划分：相同的个体先合并为一个，其余个体按目标值的字典序排列；
    每一层的成员组织成一棵树，待测个体与树中成员比较时可跳过不可能支配它的子树。
)",
    R"(    若分完第needLevel层时得到层级的个体数仍少于needNum，则停止分层，criLevel为
    needLevel+1(没有个体处于该层)；needLevel不大于0时不划分任何层级，criLevel为1。
)",
    R"(    [1] A decision variable clustering-based evolutionary algorithm for large-scale
        many-objective optimization. IEEE Transactions on Evolutionary Computation, 2016.
)",
});

}  // namespace

PYBIND11_MODULE(treelayer, m) {
    defOperator(m, "treelayer", &treelayer, kHelp, py::arg("ObjV"), py::arg("needNum") = py::none(),
                py::arg("needLevel") = py::none(), py::arg("CV") = py::none(), py::arg("maxormins") = py::none());
}
