// The coverage factor's lines under a result (the lab panel's and indirect
// measurement's alike), from the program's answer: its k, ν_eff and U as
// texts. k = 1 adds none; k = 2 says U; k = t says ν_eff (how, in `how`),
// k = t_0.975(ν_eff) and U.
export function coverage_lines(answer, unit, how) {
    if (answer.clause === "") {
        return [];
    }
    if (answer.freedom === "") {
        return [`扩展不确定度 U = k·u_C = 2 × u_C = ${answer.expanded}${unit}（k = 2，P ≈ 95%）`];
    }
    return [`有效自由度 ν_eff = ${answer.freedom}（${how}）`,
            `包含因子 k = t_0.975(ν_eff) = ${answer.k}`,
            `扩展不确定度 U = k·u_C = ${answer.expanded}${unit}（P = 95%）`];
}
