// What the Monte Carlo method's panel (mc_panel.js) says, from the lab's
// monte_carlo answer and what it was asked: plain values in, texts out, no
// page. Its lines, how each input was drawn, the verdict on the GUM's
// result, the seed as typed read, the texts of its states. Every number in
// them is the lab's own text.

// The seed as typed (trimmed): {seed}, any whole number the draws' engine
// takes (0 to 2⁶⁴ − 1) as a BigInt, or {why} it is none.
export function seed_of(text) {
    if (!/^[0-9]{1,20}$/.test(text) || BigInt(text) >= 2n ** 64n) {
        return {why: "种子应是 0 到 18446744073709551615 之间的整数。"};
    }
    return {seed: BigInt(text)};
}

// The texts of the run's states: drawing, trials drawn so far, stopped,
// not finished (why).
export const running_said = "蒙特卡洛法：正在抽样……";
export const progress_said = (trials) => `蒙特卡洛法：已抽样 ${trials} 次……`;
export const stopped_said = "蒙特卡洛法：已停止。";
export const failed_said = (why) => `蒙特卡洛法没能完成（${why}）。`;

// How monte_carlo drew each input, in words: d 按 t 分布（ν = 4，尺度 s/√n
// = 0.006633 mm）加矩形分布（±0.02 mm）; an input without a t (measured
// once, or readings all equal) by its rectangular alone.
export function drawn_words(d, units) {
    const unit = units[d.symbol] ? ` ${units[d.symbol]}` : "";
    const rectangular = d.half_width === "" ? "" : `矩形分布（±${d.half_width}${unit}，仪器允差）`;
    if (d.freedom === "") {
        return `${d.symbol} 按${rectangular || "定值（没有不确定度）"}`;
    }
    const t = d.kind === "paired" ? `二元 t 分布（ν = ${d.freedom}，与同一条拟合直线的另一参数一同抽样，计入相关）`
        : d.kind === "grouped" ? `多元 t 分布（ν = ${d.freedom}，与同一次拟合的其他参数一同抽样，计入协方差）`
        : `t 分布（ν = ${d.freedom}，尺度 ${d.scale}${unit}）`;
    return `${d.symbol} 按 ${t}${rectangular === "" ? "" : `加${rectangular}`}`;
}

// What the Monte Carlo method's answer a says, line by line (unit: the
// formula's, "" for none; seed: the one the draws were made from, as sent;
// quantities: as sent, each with ν its own (a fitted line's) or NaN (n − 1
// of its readings, if it has any), those the formula uses; units: each
// symbol's unit). Every number is the program's.
export function monte_carlo_lines(a, {unit, seed, quantities, units}) {
    if (a.fault !== "") {
        return [`蒙特卡洛法：${a.fault}`];
    }
    const u_ = unit === "" ? "" : ` ${unit}`;
    const fitted = (q) => !Number.isNaN(q.freedom);
    const freedom = (q) => (fitted(q) ? q.freedom : q.count >= 2 ? q.count - 1 : Infinity);
    const out = [];
    if (a.u_defined && a.digits_from_interval) {
        // (u(y) far beyond the interval's spread: neither it nor y is a
        // result to write down.)
        out.push(`蒙特卡洛法：u(${a.name}) = ${a.u_text}${u_}，远大于包含区间所示的分散：Y 的方差可能不存在` +
                 "（例如公式在某个量的分布范围内有极点），u 和平均值随种子和抽样次数变化，没有意义，" +
                 `不作为结果；下面的区间端点按区间本身的宽度取位，应以包含区间为准。${a.name} 的平均值 = ${a.y_text}${u_}`);
    } else if (a.u_defined) {
        out.push(`蒙特卡洛法：${a.name} = ${a.y_text}${u_}，u(${a.name}) = ${a.u_text}${u_}`);
    } else {
        const culprit = quantities.find((q) => q.symbol === a.undefined_symbol);
        const why = culprit !== undefined && fitted(culprit) ? `是直线拟合的结果，只有 ${culprit.freedom + 2} 个点`
            : "只有两三个测量值";
        out.push(`蒙特卡洛法：量 ${a.undefined_symbol} ${why}，它的 t 分布（ν ≤ 2）没有有限的方差` +
                 `（JCGM 101 6.4.9）：u(${a.name}) 没有定义，下面只给出仍有定义的结果。` +
                 (a.y_text === "" ? "" : `${a.name} 的平均值 = ${a.y_text}${u_}`));
    }
    const same = a.low_text === a.shortest_low_text && a.high_text === a.shortest_high_text;
    out.push(`95% 包含区间（概率对称）：[${a.low_text}, ${a.high_text}]${u_}`,
             `95% 最短包含区间：[${a.shortest_low_text}, ${a.shortest_high_text}]${u_}` +
             (same ? "（在这些位数上与概率对称的区间相同）" : ""),
             `抽样次数 M = ${a.trials}（种子 ${seed}）` +
             (!a.u_defined ? "：固定次数" : a.stable ? "：u 的两位有效数字已稳定（JCGM 101 7.9）" : "：已到上限，u 尚未稳定"));
    if (a.drawn.length > 0) {
        out.push(`各量的抽样分布（JCGM 101 6.4）：${a.drawn.map((d) => drawn_words(d, units)).join("；")}。`);
    }
    const dropped = a.undefined_draws > 0n;
    if (dropped) {
        out.push(`有 ${a.undefined_draws} 次抽样中公式没有定义（例如负数开方），已略去：上面的结果只是公式有定义的` +
                 "那部分抽样的分布，应先检查公式和各量。");
    }
    if (a.gum_low_text !== "") {
        out.push(`GUM 的结果：[${a.gum_low_text}, ${a.gum_high_text}]${u_}（k = ${a.gum_k}）；` +
                 `d_low = ${a.d_low}，d_high = ${a.d_high}，δ = ${a.tolerance}：` + verdict_words(a, dropped));
    }
    if (a.u_defined && !a.digits_from_interval && quantities.some((q) => freedom(q) <= 4)) {
        out.push("有的量自由度 ν ≤ 4（只测了 4 或 5 次，或是 5、6 个点的直线拟合结果）：公式若不是线性的，" +
                 "Y 的方差可能不存在，u 会随种子变化；" +
                 "可换几个种子比较，或以包含区间为准。");
    }
    if (quantities.some((q) => !fitted(q) && q.count >= 4)) {
        out.push("n 次测量的量按 t 分布（ν = n − 1）抽样：n 小时它的标准差 √((n−1)/(n−3))·s/√n 大于 u_A = s/√n，" +
                 "因此蒙特卡洛法的 u 可能大于 GUM 的 u_C。");
    }
    return out;
}

// The verdict on the GUM's result and, where it fails, why, from what the
// draws show (dropped: some draws were left out).
export function verdict_words(a, dropped) {
    if (a.verdict === "validated") {
        return "GUM 的结果通过验证（JCGM 101 8.1）。";
    }
    if (a.verdict === "not_yet") {
        return `验证暂无法给出：这 ${a.trials} 次抽样还不足以把区间端点定到所需的精度，不能判断 d_low、d_high ` +
               "是否不超过 δ（JCGM 101 8.2：端点应稳定到 δ/5，或 d 与 δ 之差大于端点本身的不确定度）。";
    }
    const why = {
        shifted: "蒙特卡洛法的区间相对 GUM 的区间偏向一侧（输出的分布不对称）：公式在各量的分布范围内弯曲（例如接近极点、" +
                 "零点或极值），GUM 的线性近似在这里不适用。",
        narrower: "蒙特卡洛法的区间比 GUM 的窄：" +
                  (a.rectangular_dominates
                      ? "按矩形分布抽样的部分（各量的仪器允差）占 u_C² 的大半，矩形分布的 95% 区间（±1.65σ）比正态分布的" +
                        "（±1.96σ）窄，GUM 按正态分布取的 k 偏大。"
                      : "输出的分布比正态分布集中（尾部更短），GUM 的 k 偏大。"),
        wider: "蒙特卡洛法的区间比 GUM 的宽：测量次数少的量按 t 分布抽样，尾部比正态分布宽；或公式在各量的分布范围内弯曲。",
        alike: "",
    }[a.compared];
    return `GUM 的结果未通过验证（JCGM 101 8.1）${dropped ? "" : "，应以蒙特卡洛法的结果为准"}。${why}`;
}

// A run of the request (mc_panel.js's: {formula, quantities, typed_unit,
// unit, used, units}) from the seed read (seed_of's): what it sends the lab
// (args: the seed as the engine's signed 64 bits, all the draws at once,
// the formula's unit as typed) and what its lines take (monte_carlo_lines':
// the unit the result is shown in, the seed as sent, the quantities the
// formula uses).
export function run_of(request, seed) {
    return {
        args: {formula: request.formula, quantities: request.quantities, seed: BigInt.asIntN(64, seed), least: 0n,
               blocks: 0n, resume: false, unit: request.typed_unit},
        said: {unit: request.unit, seed: String(seed), units: request.units,
               quantities: request.quantities.filter((q) => request.used.includes(q.symbol))},
    };
}
