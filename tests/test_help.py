"""Every operator's help text: its title line, its syntax lines and the
layout around them (sections in order, the one closing version line); and
the README's English index of the operator modules.

A module joins by adding one row to HELP: its title line (the text's second
line) and its syntax lines (the 语法 section, each without its first four
blanks).
"""

import importlib
import pathlib
import pkgutil
import re

import pytest

import vemdar.core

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
    # crossover (weave and blend frames, dispatcher)
    "duoweave": (
        "duoweave : function - 两点交叉(Double-point crossover)",
        [
            "NewChrom = duoweave(OldChrom)",
            "NewChrom = duoweave(OldChrom, XOVR)",
            "NewChrom = duoweave(OldChrom, XOVR, Half_N)",
            "NewChrom = duoweave(OldChrom, XOVR, Half_N, GeneID)",
            "NewChrom = duoweave(OldChrom, XOVR, Half_N, GeneID, Parallel)",
        ],
    ),
    "monoweave": (
        "monoweave : function - 单点交叉(Single-point crossover)",
        [
            "NewChrom = monoweave(OldChrom)",
            "NewChrom = monoweave(OldChrom, XOVR)",
            "NewChrom = monoweave(OldChrom, XOVR, Half_N)",
            "NewChrom = monoweave(OldChrom, XOVR, Half_N, GeneID)",
            "NewChrom = monoweave(OldChrom, XOVR, Half_N, GeneID, Parallel)",
        ],
    ),
    "deckweave": (
        "deckweave : function - 洗牌交叉(Shuffle crossover)",
        [
            "NewChrom = deckweave(OldChrom)",
            "NewChrom = deckweave(OldChrom, XOVR)",
            "NewChrom = deckweave(OldChrom, XOVR, Half_N)",
            "NewChrom = deckweave(OldChrom, XOVR, Half_N, GeneID)",
            "NewChrom = deckweave(OldChrom, XOVR, Half_N, GeneID, Parallel)",
        ],
    ),
    "flatweave": (
        "flatweave : function - 均匀分布交叉(Uniform distribution crossover)",
        [
            "NewChrom = flatweave(OldChrom)",
            "NewChrom = flatweave(OldChrom, XOVR)",
            "NewChrom = flatweave(OldChrom, XOVR, Half_N)",
            "NewChrom = flatweave(OldChrom, XOVR, Half_N, GeneID)",
            "NewChrom = flatweave(OldChrom, XOVR, Half_N, GeneID, Parallel)",
        ],
    ),
    "pickblend": (
        "pickblend : function - 离散重组(Discrete recombination)",
        [
            "NewChrom = pickblend(OldChrom)",
            "NewChrom = pickblend(OldChrom, RecOpt)",
            "NewChrom = pickblend(OldChrom, RecOpt, Half_N)",
            "NewChrom = pickblend(OldChrom, RecOpt, Half_N, GeneID)",
            "NewChrom = pickblend(OldChrom, RecOpt, Half_N, GeneID, Parallel)",
        ],
    ),
    "runweave": (
        "runweave : function - 指数交叉(Exponential crossover)",
        [
            "NewChrom =  runweave(OldChrom)",
            "NewChrom =  runweave(OldChrom, XOVR)",
            "NewChrom =  runweave(OldChrom, XOVR, Half_N)",
            "NewChrom =  runweave(OldChrom, XOVR, Half_N, GeneID)",
            "NewChrom =  runweave(OldChrom, XOVR, Half_N, GeneID, Parallel)",
        ],
    ),
    "deckrunweave": (
        "deckrunweave : function - 洗牌指数交叉(Shuffled exponential crossover)",
        [
            "NewChrom =  deckrunweave(OldChrom)",
            "NewChrom =  deckrunweave(OldChrom, XOVR)",
            "NewChrom =  deckrunweave(OldChrom, XOVR, Half_N)",
            "NewChrom =  deckrunweave(OldChrom, XOVR, Half_N, GeneID)",
            "NewChrom =  deckrunweave(OldChrom, XOVR, Half_N, GeneID, Parallel)",
        ],
    ),
    "coinweave": (
        "coinweave : function - 二项式分布交叉(Binomial distribution crossover)",
        [
            "NewChrom =  coinweave(OldChrom)",
            "NewChrom =  coinweave(OldChrom, XOVR)",
            "NewChrom =  coinweave(OldChrom, XOVR, Half_N)",
            "NewChrom =  coinweave(OldChrom, XOVR, Half_N, GeneID)",
            "NewChrom =  coinweave(OldChrom, XOVR, Half_N, GeneID, Parallel)",
        ],
    ),
    "trackblend": (
        "trackblend : function - 线性重组(Line recombination)",
        [
            "NewChrom = trackblend(OldChrom)",
            "NewChrom = trackblend(OldChrom, RecOpt)",
            "NewChrom = trackblend(OldChrom, RecOpt, Half_N)",
            "NewChrom = trackblend(OldChrom, RecOpt, Half_N, Alpha)",
            "NewChrom = trackblend(OldChrom, RecOpt, Half_N, Alpha, Parallel)",
        ],
    ),
    "midblend": (
        "midblend : function - 中间重组(Intermediate recombination)",
        [
            "NewChrom = midblend(OldChrom)",
            "NewChrom = midblend(OldChrom, RecOpt)",
            "NewChrom = midblend(OldChrom, RecOpt, Half_N)",
            "NewChrom = midblend(OldChrom, RecOpt, Half_N, Alpha)",
            "NewChrom = midblend(OldChrom, RecOpt, Half_N, Alpha, Parallel)",
        ],
    ),
    "normblend": (
        "normblend : function - 正态分布交叉(Normal distribution crossover)",
        [
            "NewChrom = normblend(OldChrom)",
            "NewChrom = normblend(OldChrom, XOVR)",
            "NewChrom = normblend(OldChrom, XOVR, Half_N)",
            "NewChrom = normblend(OldChrom, XOVR, Half_N, A)",
            "NewChrom = normblend(OldChrom, XOVR, Half_N, A, Parallel)",
        ],
    ),
    "spreadblend": (
        "spreadblend : function - 模拟二进制交叉(Simulated binary crossover, SBX)",
        [
            "NewChrom = spreadblend(OldChrom)",
            "NewChrom = spreadblend(OldChrom, XOVR)",
            "NewChrom = spreadblend(OldChrom, XOVR, Half_N)",
            "NewChrom = spreadblend(OldChrom, XOVR, Half_N, n)",
            "NewChrom = spreadblend(OldChrom, XOVR, Half_N, n, Parallel)",
        ],
    ),
    "matchweave": (
        "matchweave : function - 部分匹配交叉(Partially matched crossover, PMX)",
        [
            "NewChrom = matchweave(OldChrom)",
            "NewChrom = matchweave(OldChrom, XOVR)",
            "NewChrom = matchweave(OldChrom, XOVR, Half_N)",
            "NewChrom = matchweave(OldChrom, XOVR, Half_N, Method)",
            "NewChrom = matchweave(OldChrom, XOVR, Half_N, Method, Parallel)",
        ],
    ),
    "orderweave": (
        "orderweave : function - 顺序交叉(Order crossover, OX)",
        [
            "NewChrom = orderweave(OldChrom)",
            "NewChrom = orderweave(OldChrom, XOVR)",
            "NewChrom = orderweave(OldChrom, XOVR, Half_N)",
            "NewChrom = orderweave(OldChrom, XOVR, Half_N, Parallel)",
            "NewChrom = orderweave(OldChrom, XOVR, Half_N, Parallel, params4)",
        ],
    ),
    "blendhub": (
        "blendhub : function - 重组(Recombination)，按名称调用低级交叉函数（高级函数）",
        [
            "NewChrom = blendhub(REC_F, Chrom)",
            "NewChrom = blendhub(REC_F, Chrom, RecOpt)",
            "NewChrom = blendhub(REC_F, Chrom, RecOpt, params2)",
            "NewChrom = blendhub(REC_F, Chrom, RecOpt, params2, params3)",
            "NewChrom = blendhub(REC_F, Chrom, RecOpt, params2, params3, params4)",
        ],
    ),

    # mutation and repair
    "belljolt": (
        "belljolt : function - 高斯变异算子(Gaussian mutation)",
        [
            "NewChrom = belljolt(Encoding, OldChrom, FieldDR)",
            "NewChrom = belljolt(Encoding, OldChrom, FieldDR, Pm)",
            "NewChrom = belljolt(Encoding, OldChrom, FieldDR, Pm, Sigma3)",
            "NewChrom = belljolt(Encoding, OldChrom, FieldDR, Pm, Sigma3, Middle)",
            "NewChrom = belljolt(Encoding, OldChrom, FieldDR, Pm, Sigma3, Middle, FixType)",
            "NewChrom = belljolt(Encoding, OldChrom, FieldDR, Pm, Sigma3, Middle, FixType, Parallel)",
        ],
    ),
    "breedjolt": (
        "breedjolt : function - Breeder GA算法变异算子(Mutation of Breeder Genetic Algorithm)",
        [
            "NewChrom = breedjolt(Encoding, OldChrom, FieldDR)",
            "NewChrom = breedjolt(Encoding, OldChrom, FieldDR, Pm)",
            "NewChrom = breedjolt(Encoding, OldChrom, FieldDR, Pm, MutShrink)",
            "NewChrom = breedjolt(Encoding, OldChrom, FieldDR, Pm, MutShrink, Gradient)",
            "NewChrom = breedjolt(Encoding, OldChrom, FieldDR, Pm, MutShrink, Gradient, FixType)",
            "NewChrom = breedjolt(Encoding, OldChrom, FieldDR, Pm, MutShrink, Gradient, FixType, Parallel)",
        ],
    ),
    "flatjolt": (
        "flatjolt : function - 均匀变异算子(Uniform mutation)",
        [
            "NewChrom = flatjolt(Encoding, OldChrom, FieldDR)",
            "NewChrom = flatjolt(Encoding, OldChrom, FieldDR, Pm)",
            "NewChrom = flatjolt(Encoding, OldChrom, FieldDR, Pm, Alpha)",
            "NewChrom = flatjolt(Encoding, OldChrom, FieldDR, Pm, Alpha, Middle)",
            "NewChrom = flatjolt(Encoding, OldChrom, FieldDR, Pm, Alpha, Middle, FixType)",
            "NewChrom = flatjolt(Encoding, OldChrom, FieldDR, Pm, Alpha, Middle, FixType, Parallel)",
        ],
    ),
    "curvejolt": (
        "curvejolt : function - 多项式变异(Polynomial mutation)",
        [
            "NewChrom = curvejolt(Encoding, OldChrom, FieldDR)",
            "NewChrom = curvejolt(Encoding, OldChrom, FieldDR, Pm)",
            "NewChrom = curvejolt(Encoding, OldChrom, FieldDR, Pm, DisI)",
            "NewChrom = curvejolt(Encoding, OldChrom, FieldDR, Pm, DisI, FixType)",
            "NewChrom = curvejolt(Encoding, OldChrom, FieldDR, Pm, DisI, FixType, Parallel)",
            "NewChrom = curvejolt(Encoding, OldChrom, FieldDR, Pm, DisI, FixType, Parallel, params7)",
        ],
    ),
    "edgemend": (
        "edgemend : function - 边界修复(Boundary repair)",
        [
            "NewChrom = edgemend(Encoding, OldChrom, FieldDR)",
            "NewChrom = edgemend(Encoding, OldChrom, FieldDR, FixType)",
            "NewChrom = edgemend(Encoding, OldChrom, FieldDR, FixType, Parallel)",
        ],
    ),
    "diffjolt": (
        "diffjolt : function - 差分变异算子(Differential mutation)",
        [
            "NewChrom = diffjolt(Encoding, OldChrom, FieldDR)",
            "NewChrom = diffjolt(Encoding, OldChrom, FieldDR, XrList)",
            "NewChrom = diffjolt(Encoding, OldChrom, FieldDR, XrList, F)",
            "NewChrom = diffjolt(Encoding, OldChrom, FieldDR, XrList, F, FixType)",
            "NewChrom = diffjolt(Encoding, OldChrom, FieldDR, XrList, F, FixType, Mask_N)",
            "NewChrom = diffjolt(Encoding, OldChrom, FieldDR, XrList, F, FixType, Mask_N, Parallel)",
        ],
    ),
    "slidejolt": (
        "slidejolt : function - 片段移动变异(Segment-moving mutation)",
        [
            "NewChrom = slidejolt(Encoding, OldChrom, FieldDR)",
            "NewChrom = slidejolt(Encoding, OldChrom, FieldDR, Pm)",
            "NewChrom = slidejolt(Encoding, OldChrom, FieldDR, Pm, MoveLen)",
            "NewChrom = slidejolt(Encoding, OldChrom, FieldDR, Pm, MoveLen, Pr)",
            "NewChrom = slidejolt(Encoding, OldChrom, FieldDR, Pm, MoveLen, Pr, Parallel)",
            "NewChrom = slidejolt(Encoding, OldChrom, FieldDR, Pm, MoveLen, Pr, Parallel, params7)",
        ],
    ),
    "tradejolt": (
        "tradejolt : function - 两点互换变异(Two-point swap mutation)",
        [
            "NewChrom = tradejolt(Encoding, OldChrom, FieldDR)",
            "NewChrom = tradejolt(Encoding, OldChrom, FieldDR, Pm)",
            "NewChrom = tradejolt(Encoding, OldChrom, FieldDR, Pm, Parallel)",
            "NewChrom = tradejolt(Encoding, OldChrom, FieldDR, Pm, Parallel, params5)",
            "NewChrom = tradejolt(Encoding, OldChrom, FieldDR, Pm, Parallel, params5, params6)",
            "NewChrom = tradejolt(Encoding, OldChrom, FieldDR, Pm, Parallel, params5, params6, params7)",
        ],
    ),
    "flipjolt": (
        "flipjolt : function - 二进制/格雷编码种群的位翻转变异(Bit-flip mutation)",
        [
            "NewChrom = flipjolt(Encoding, OldChrom)",
            "NewChrom = flipjolt(Encoding, OldChrom, params2)",
            "NewChrom = flipjolt(Encoding, OldChrom, params2, Pm)",
            "NewChrom = flipjolt(Encoding, OldChrom, params2, Pm, Parallel)",
            "NewChrom = flipjolt(Encoding, OldChrom, params2, Pm, Parallel, params5)",
            "NewChrom = flipjolt(Encoding, OldChrom, params2, Pm, Parallel, params5, params6)",
            "NewChrom = flipjolt(Encoding, OldChrom, params2, Pm, Parallel, params5, params6, params7)",
        ],
    ),
    "orderjolt": (
        "orderjolt : function - 排列编码种群的换值变异(Value-replacing permutation mutation)",
        [
            "NewChrom = orderjolt(Encoding, OldChrom, FieldDR)",
            "NewChrom = orderjolt(Encoding, OldChrom, FieldDR, Pm)",
            "NewChrom = orderjolt(Encoding, OldChrom, FieldDR, Pm, MutN)",
            "NewChrom = orderjolt(Encoding, OldChrom, FieldDR, Pm, MutN, Parallel)",
            "NewChrom = orderjolt(Encoding, OldChrom, FieldDR, Pm, MutN, Parallel, params6)",
            "NewChrom = orderjolt(Encoding, OldChrom, FieldDR, Pm, MutN, Parallel, params6, params7)",
        ],
    ),
    "turnjolt": (
        "turnjolt : function - 逆转变异(Inversion mutation)",
        [
            "NewChrom = turnjolt(Encoding, OldChrom, FieldDR)",
            "NewChrom = turnjolt(Encoding, OldChrom, FieldDR, Pm)",
            "NewChrom = turnjolt(Encoding, OldChrom, FieldDR, Pm, Parallel)",
            "NewChrom = turnjolt(Encoding, OldChrom, FieldDR, Pm, Parallel, params5)",
            "NewChrom = turnjolt(Encoding, OldChrom, FieldDR, Pm, Parallel, params5, params6)",
            "NewChrom = turnjolt(Encoding, OldChrom, FieldDR, Pm, Parallel, params5, params6, params7)",
        ],
    ),
    "mutate": (
        "mutate : function - 变异(Mutation)，按名称调用低级变异函数（高级函数）",
        [
            "NewChrom = mutate(MUT_F, Encoding, OldChrom)",
            "NewChrom = mutate(MUT_F, Encoding, OldChrom, params2)",
            "NewChrom = mutate(MUT_F, Encoding, OldChrom, params2, params3)",
            "NewChrom = mutate(MUT_F, Encoding, OldChrom, params2, params3, params4)",
            "NewChrom = mutate(MUT_F, Encoding, OldChrom, params2, params3, params4, params5)",
            "NewChrom = mutate(MUT_F, Encoding, OldChrom, params2, params3, params4, params5, params6)",
            "NewChrom = mutate(MUT_F, Encoding, OldChrom, params2, params3, params4, params5, params6, params7)",
        ],
    ),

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
    "simplexpts": (
        "simplexpts : function -(simplexpts)创建在单位超平面内均匀分布的点集。",
        [
            "[Point, Sizes] = simplexpts(Dim, NUM)",
            "[Point, Sizes] = simplexpts(Dim, None, Div)",
        ],
    ),
    "gridpts": (
        "gridpts : function -(gridpts)创建在单位超空间内均匀的网格点集。",
        [
            "[Point, Sizes] = gridpts(Dim, NUM)",
        ],
    ),
    "apexpts": (
        "apexpts : function - 生成多目标函数值空间中的理想点(apexpts)",
        [
            "idealPoint = apexpts(ObjV)",
            "idealPoint = apexpts(ObjV, CV)",
            "idealPoint = apexpts(ObjV, CV, maxormins)",
            "idealPoint = apexpts(ObjV, CV, maxormins, old_idealPoint)",
            "idealPoint = apexpts(ObjV, CV, maxormins, old_idealPoint, reverse)",
        ],
    ),
    "spanmeter": (
        "spanmeter : function - 距离计算(spanmeter)",
        [
            "dis = spanmeter(A, B)",
            "dis = spanmeter(A, B, metric)",
            "dis = spanmeter(A, B, metric, Parallel)",
        ],
    ),

    # environmental selection
    "nichepick": (
        "nichepick : function - 根据参考点的“入龛”个体筛选(Niche-selection based on reference points)",
        [
            "chooseFlag = nichepick(ObjV, levels, criLevel, needNum, refPoint)",
            "chooseFlag = nichepick(ObjV, levels, criLevel, needNum, refPoint, maxormins)",
            "chooseFlag = nichepick(ObjV, levels, criLevel, needNum, refPoint, maxormins, Parallel)",
        ],
    ),
    "guidepick": (
        "guidepick : function - 根据参考点引导的个体筛选(Reference points guide selection)",
        [
            "chooseFlag, Gamma = guidepick(ObjV, refPoint, P_theta)",
            "chooseFlag, Gamma = guidepick(ObjV, refPoint, P_theta, CV)",
            "chooseFlag, Gamma = guidepick(ObjV, refPoint, P_theta, CV, Gamma)",
            "chooseFlag, Gamma = guidepick(ObjV, refPoint, P_theta, CV, Gamma, maxormins)",
            "chooseFlag, Gamma = guidepick(ObjV, refPoint, P_theta, CV, Gamma, maxormins, Parallel)",
            "chooseFlag, Gamma = guidepick(ObjV, refPoint, P_theta, CV, Gamma, maxormins, Parallel)",
        ],
    ),

    # migration
    "migrate": (
        "migrate : funtcion - 种群间个体迁移(Migrate operator)",
        [
            "Aborigines, Foreigners, FromPlaces = migrate(PopSizes, MIGR)",
            "Aborigines, Foreigners, FromPlaces = migrate(PopSizes, MIGR, Structure)",
            "Aborigines, Foreigners, FromPlaces = migrate(PopSizes, MIGR, Structure, Select)",
            "Aborigines, Foreigners, FromPlaces = migrate(PopSizes, MIGR, Structure, Select, Replacement)",
            "Aborigines, Foreigners, FromPlaces = migrate(PopSizes, MIGR, Structure, Select, Replacement, FitnVs)",
            "Indices = migrate(PopSizes, MIGR, Structure, Select, Replacement, FitnVs, Separate)",
        ],
    ),

    # plotting
    "frontdraw": (
        "frontdraw : function - 多目标优化目标空间绘图函数",
        [
            "newAx = frontdraw(ObjV)",
            "newAx = frontdraw(ObjV, Label)",
            "newAx = frontdraw(ObjV, Label, saveFlag)",
            "newAx = frontdraw(ObjV, Label, saveFlag, ax)",
            "newAx = frontdraw(ObjV, Label, saveFlag, ax, gen)",
            "newAx = frontdraw(ObjV, Label, saveFlag, ax, gen, interval)",
            "newAx = frontdraw(ObjV, Label, saveFlag, ax, gen, interval, title)",
            "newAx = frontdraw(ObjV, Label, saveFlag, ax, gen, interval, title, save_path)",
            "newAx = frontdraw(ObjV, Label, saveFlag, ax, gen, interval, title, save_path, xyzLabel)",
            "newAx = frontdraw(ObjV, Label, saveFlag, ax, gen, interval, title, save_path, xyzLabel, gridFlag)",
        ],
    ),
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


def test_readme_index_names_every_operator_module_once():
    modules = sorted(info.name for info in pkgutil.iter_modules(vemdar.core.__path__))
    readme = (pathlib.Path(__file__).resolve().parents[1] / "README.md").read_text(encoding="utf-8")
    index = readme.split("\n## Operator index\n")[1].split("\n## ")[0]
    assert sorted(re.findall(r"^\| `(\w+)` \|", index, re.MULTILINE)) == modules
