"""Every operator's help text: its title line, its syntax lines and the
layout around them (sections in order, the one closing version line).

A module joins by adding one row to HELP: its title line (the text's second
line) and its syntax lines (the 语法 section, each without its first four
blanks).
"""

import importlib

import pytest

HELP = {
    # field descriptors and population creation
    "rangesow": (
        "rangesow : function - 译码矩阵生成函数(Create the decoding matrix FieldD or FieldDR)",
        [
            '当Encoding为"RI"或"P"时：',
            "    FieldDR = rangesow(Encoding, varTypes, ranges, borders)",
            "    FieldDR = rangesow(Encoding, varTypes, ranges, borders, precisions)",
            '当Encoding为"BG"时：',
            "    FieldD = rangesow(Encoding, varTypes, ranges, borders, precisions)",
            "    FieldD = rangesow(Encoding, varTypes, ranges, borders, precisions, codes)",
            "    FieldD = rangesow(Encoding, varTypes, ranges, borders, precisions, codes, scales)",
        ],
    ),
    "mixsow": (
        "mixsow : function - 创建实数整数混合编码种群染色体矩阵(Create a mixed real-integer population chromosome matrix)",
        [
            "Chrom = mixsow(Nind, FieldDR)",
            "Chrom = mixsow(Nind, FieldDR, Parallel)",
        ],
    ),
    "bitsow": (
        "bitsow : function - 创建一个二进制种群染色体矩阵(Create a binary population chromosome matrix)",
        [
            "Chrom = bitsow(Nind, Lind)",
            "Chrom = bitsow(Nind, Lind, params2)",
        ],
    ),
    "intsow": (
        "intsow : function - 创建一个整数值种群染色体矩阵(Create integer points)",
        [
            "Chrom = intsow(Nind, FieldDR)",
            "Chrom = intsow(Nind, FieldDR, Parallel)",
        ],
    ),
    "realsow": (
        "realsow : function - 创建一个实数值种群染色体矩阵(Create real-number points)",
        [
            "Chrom = realsow(Nind, FieldDR)",
            "Chrom = realsow(Nind, FieldDR, Parallel)",
        ],
    ),
    "permsow": (
        "permsow : funtcion - 创建一个排列编码种群染色体矩阵(Create permutation chromosomes)",
        [
            "Chrom = permsow(Nind, FieldDR)",
            "Chrom = permsow(Nind, FieldDR, Parallel)",
        ],
    ),
    "popsow": (
        "popsow : function - (Create Population's Chromosomes)创建一个种群染色体矩阵（高级函数）",
        [
            "Chrom = popsow(Encoding, Nind, Field)",
            "Chrom = popsow(Encoding, Nind, Field, Parallel)",
        ],
    ),
    # chromosome decoding and encoding
    "unbitmix": (
        "unbitmix : function - 二进制/格雷编码矩阵到实整数值矩阵的转换(Binary strings to reals & integers)",
        [
            "Phen = unbitmix(Chrom, FieldD)",
            "Phen = unbitmix(Chrom, FieldD, Parallel)",
        ],
    ),
    "unbitfloat": (
        "unbitfloat : function - 二进制/格雷编码矩阵到实数值矩阵的转换(Binary strings to reals)",
        [
            "Phen = unbitfloat(Chrom, FieldD)",
            "Phen = unbitfloat(Chrom, FieldD, Parallel)",
        ],
    ),
    "unbitwhole": (
        "unbitwhole : function - 二进制/格雷编码矩阵到整数值矩阵的转换(Binary strings to integers)",
        [
            "Phen = unbitwhole(Chrom, FieldD)",
            "Phen = unbitwhole(Chrom, FieldD, Parallel)",
        ],
    ),
    "tobitmix": (
        "tobitmix : function - 实整数值矩阵到二进制/格雷编码矩阵的转换(Real-integer numbers to binary strings)",
        [
            "Chrom = tobitmix(Phen, FieldD)",
            "Chrom = tobitmix(Phen, FieldD, Parallel)",
        ],
    ),
    # fitness assignment and objective aggregation
    "ranking": (
        "ranking : function - 基于等级划分的适应度分配(Rank-based fitness assignment)",
        [
            "FitnV = ranking(ObjV)",
            "FitnV = ranking(ObjV, CV)",
            "FitnV = ranking(ObjV, CV, maxormins)",
            "FitnV = ranking(ObjV, CV, maxormins, RM)",
            "FitnV = ranking(ObjV, CV, maxormins, RM, SP)",
            "FitnV = ranking(ObjV, CV, maxormins, RM, SP, Mask)",
        ],
    ),
    "scaling": (
        "scaling : function - 线性适应度缩放(Linear fitness scaling)",
        [
            "FitnV = scaling(ObjV)",
            "FitnV = scaling(ObjV, CV)",
            "FitnV = scaling(ObjV, CV, maxormins)",
            "FitnV = scaling(ObjV, CV, maxormins, Smul)",
        ],
    ),
    "expofit": (
        "expofit : function - 幂函数适应度缩放(Power-law fitness scaling)",
        [
            "FitnV = expofit(ObjV)",
            "FitnV = expofit(ObjV, CV)",
            "FitnV = expofit(ObjV, CV, maxormins)",
            "FitnV = expofit(ObjV, CV, maxormins, k)",
        ],
    ),
    "selfweigh": (
        "selfweigh : function - 适应性权重法多目标聚合(Adaptive-weight aggregation)",
        [
            "CombinObjV = selfweigh(ObjV)",
            "CombinObjV = selfweigh(ObjV, CV)",
            "CombinObjV = selfweigh(ObjV, CV, maxormins)",
        ],
    ),
    "diceweigh": (
        "diceweigh : function - 随机权重法多目标聚合(Random-weight aggregation)",
        [
            "CombinObjV = diceweigh(ObjV)",
            "CombinObjV = diceweigh(ObjV, CV)",
            "CombinObjV = diceweigh(ObjV, CV, maxormins)",
        ],
    ),
    "maxweigh": (
        "maxweigh : function - 切比雪夫法多目标聚合(Chebyshev aggregation)",
        [
            "CombinObjV = maxweigh(ObjV, weights)",
            "CombinObjV = maxweigh(ObjV, weights, idealPoint)",
            "CombinObjV = maxweigh(ObjV, weights, idealPoint, CV)",
            "CombinObjV = maxweigh(ObjV, weights, idealPoint, CV, maxormins)",
            "CombinObjV = maxweigh(ObjV, weights, idealPoint, CV, maxormins, Parallel)",
        ],
    ),
    "slantweigh": (
        "slantweigh : function - 基于惩罚的边界交叉法多目标聚合(Penalty-based boundary intersection aggregation)",
        [
            "CombinObjV = slantweigh(ObjV, weights)",
            "CombinObjV = slantweigh(ObjV, weights, idealPoint)",
            "CombinObjV = slantweigh(ObjV, weights, idealPoint, CV)",
            "CombinObjV = slantweigh(ObjV, weights, idealPoint, CV, maxormins)",
            "CombinObjV = slantweigh(ObjV, weights, idealPoint, CV, maxormins, Theta)",
            "CombinObjV = slantweigh(ObjV, weights, idealPoint, CV, maxormins, Theta, Parallel)",
        ],
    ),
    # selection
    "wheelpick": (
        "wheelpick : function - 轮盘赌选择(Roulette wheel selection)",
        [
            "NewChrIx = wheelpick(FitnV_N, Nsel)",
            "NewChrIx = wheelpick(FitnV_N, Nsel, params2)",
            "NewChrIx = wheelpick(FitnV_N, Nsel, params2, Parallel)",
        ],
    ),
    "combpick": (
        "combpick : function - 随机遍历抽样选择(Stochastic universal sampling)",
        [
            "NewChrIx = combpick(FitnV_N, Nsel)",
            "NewChrIx = combpick(FitnV_N, Nsel, params2)",
            "NewChrIx = combpick(FitnV_N, Nsel, params2, Parallel)",
        ],
    ),
    "duelpick": (
        "duelpick : function - 一对一生存者选择(One-to-one survivor selection)",
        [
            "NewChrIx = duelpick(FitnV_N, Nsel)",
            "NewChrIx = duelpick(FitnV_N, Nsel, params2)",
            "NewChrIx = duelpick(FitnV_N, Nsel, params2, Parallel)",
        ],
    ),
    "tour": (
        "tour : function - 锦标赛选择(Tournament selection)",
        [
            "NewChrIx = tour(FitnV_N, Nsel)",
            "NewChrIx = tour(FitnV_N, Nsel, Tour)",
            "NewChrIx = tour(FitnV_N, Nsel, Tour, Parallel)",
        ],
    ),
    "keepbout": (
        "keepbout : function - 精英保留锦标赛选择(Elitist tournament selection)",
        [
            "NewChrIx = keepbout(FitnV_N, Nsel)",
            "NewChrIx = keepbout(FitnV_N, Nsel, Tour)",
            "NewChrIx = keepbout(FitnV_N, Nsel, Tour, Parallel)",
        ],
    ),
    "copypick": (
        "copypick : function - 复制选择(Duplication selection)",
        [
            "NewChrIx = copypick(FitnV_N, Nsel)",
            "NewChrIx = copypick(FitnV_N, Nsel, params2)",
            "NewChrIx = copypick(FitnV_N, Nsel, parmas2, params3)",
        ],
    ),
    "crownpick": (
        "crownpick : function - 精英复制选择(Elite-copy selection)",
        [
            "NewChrIx = crownpick(FitnV_N, Nsel)",
            "NewChrIx = crownpick(FitnV_N, Nsel, params2)",
            "NewChrIx = crownpick(FitnV_N, Nsel, params2, params3)",
        ],
    ),
    "permpick": (
        "permpick : function - 随机排列选择(Random permutation selection)",
        [
            "NewChrIx = permpick(FitnV_N)",
            "NewChrIx = permpick(FitnV_N, Nsel)",
            "NewChrIx = permpick(FitnV_N, Nsel, params2)",
            "NewChrIx = permpick(FitnV_N, Nsel, params2, params3)",
        ],
    ),
    "shiftpick": (
        "shiftpick : function - 随机补偿选择(Random compensation selection)",
        [
            "NewChrIx = shiftpick(FitnV_N)",
            "NewChrIx = shiftpick(FitnV_N, params1)",
            "NewChrIx = shiftpick(FitnV_N, params1, params2)",
            "NewChrIx = shiftpick(FitnV_N, params1, params2, Parallel)",
        ],
    ),
    "blindpick": (
        "blindpick : function - 无约束随机选择(Uncommitted random selection)",
        [
            "NewChrIx = blindpick(FitnV_N, Nsel)",
            "NewChrIx = blindpick(FitnV_N, Nsel, params2)",
            "NewChrIx = blindpick(FitnV_N, Nsel, params2, params3)",
        ],
    ),
    "selecting": (
        "selecting : function - 选择(Selection)，按名称调用低级选择函数（高级函数）",
        [
            "NewChrIx = selecting(SEL_F, FitnV_N)",
            "NewChrIx = selecting(SEL_F, FitnV_N, NSel)",
            "NewChrIx = selecting(SEL_F, FitnV_N, NSel, params2)",
            "NewChrIx = selecting(SEL_F, FitnV_N, NSel, params2, Parallel)",
        ],
    ),
    "herdpick": (
        "herdpick : function - 多种群选择(Multi-population selection)，按名称调用低级选择函数（高级函数）",
        [
            "NewChrIxs = herdpick(SEL_F, FitnVs)",
            "NewChrIxs = herdpick(SEL_F, FitnVs, NSel)",
            "NewChrIxs = herdpick(SEL_F, FitnVs, NSel, MSel)",
            "NewChrIxs = herdpick(SEL_F, FitnVs, NSel, MSel, Separate)",
        ],
    ),
    # crossover

    # mutation and repair

    # non-dominated sorting
    "treelayer": (
        "treelayer : function - 基于T_ENS的快速非支配层级划分(treelayer)",
        [
            "[levels, criLevel] = treelayer(ObjV)",
            "[levels, criLevel] = treelayer(ObjV, needNum)",
            "[levels, criLevel] = treelayer(ObjV, needNum, needLevel)",
            "[levels, criLevel] = treelayer(ObjV, needNum, needLevel, CV)",
            "[levels, criLevel] = treelayer(ObjV, needNum, needLevel, CV, maxormins)",
        ],
    ),
    "seqlayer": (
        "seqlayer : function - 基于ENS_SS的快速非支配层级划分(seqlayer)",
        [
            "[levels, criLevel] = seqlayer(ObjV)",
            "[levels, criLevel] = seqlayer(ObjV, needNum)",
            "[levels, criLevel] = seqlayer(ObjV, needNum, needLevel)",
            "[levels, criLevel] = seqlayer(ObjV, needNum, needLevel, CV)",
            "[levels, criLevel] = seqlayer(ObjV, needNum, needLevel, CV, maxormins)",
        ],
    ),
    "purgelayer": (
        "purgelayer : function - 基于排除法的非支配层级划分(purgelayer)",
        [
            "[levels, criLevel] = purgelayer(ObjV)",
            "[levels, criLevel] = purgelayer(ObjV, needNum)",
            "[levels, criLevel] = purgelayer(ObjV, needNum, needLevel)",
            "[levels, criLevel] = purgelayer(ObjV, needNum, needLevel, CV)",
            "[levels, criLevel] = purgelayer(ObjV, needNum, needLevel, CV, maxormins)",
        ],
    ),
    "packgap": (
        "packgap : function - 拥挤距离计算(packgap)",
        [
            "dis = packgap(ObjV, levels)",
            "dis = packgap(ObjV, levels, enhanceFlag)",
            "dis = packgap(ObjV, levels, enhanceFlag, Parallel)",
        ],
    ),
    "foldviol": (
        "foldviol : function - 合并违反约束条件程度矩阵(foldviol)",
        [
            "Violation = foldviol(CV)",
            "Violation = foldviol(CV, Threshold)",
            "Violation = foldviol(CV, Threshold, return_count)",
            "Violation = foldviol(CV, Threshold, return_count, Parallel)",
            "Violation, count = foldviol(CV, Threshold, True)",
            "Violation, count = foldviol(CV, Threshold, True, Parallel)",
        ],
    ),

    # reference points, ideal points, distances

    # environmental selection

    # migration

    # plotting
}


SECTIONS = ("描述:", "语法:", "输入参数:", "输出参数:")


def _doc(name):
    return getattr(importlib.import_module(f"vemdar.core.{name}"), name).__doc__


@pytest.mark.parametrize("name", HELP)
def test_title_and_syntax_lines(name):
    title, syntax = HELP[name]
    lines = _doc(name).split("\n")
    assert lines[0] == "" and lines[1] == title
    assert title.startswith(f"{name} : ")
    block = _doc(name).split("\n语法:\n")[1].split("\n\n")[0].split("\n")
    assert block == ["    " + line for line in syntax]


@pytest.mark.parametrize("name", HELP)
def test_layout_and_closing_line(name):
    doc = _doc(name)
    lines = doc.split("\n")
    positions = [lines.index(section) for section in SECTIONS]
    assert positions == sorted(positions)
    assert doc.endswith("\n\nCore version: 2.7") and doc.count("Core version") == 1
    assert "\n\n\n" not in doc and all(line == line.rstrip() for line in lines)
