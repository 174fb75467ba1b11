// The coverage factor (包含因子), the same for the lab panel's result, the
// paired readings' and indirect measurement's: its choices, its select's
// options, the choice a panel's kept inputs give, and its lines under a
// result.

import { named } from "./lab_module.js";

// The choices, each [value, text], their values the lab's names of the
// coverage factors (its contract): k = 1, the default; k = 2; k = t_0.975(ν_eff),
// Student's t at the effective degrees of freedom.
export function coverage_choices(contract) {
    return [
        [named(contract, "coverage", "standard"), "k = 1（标准不确定度 u_C）"],
        [named(contract, "coverage", "two"), "k = 2（扩展不确定度 U，P ≈ 95%）"],
        [named(contract, "coverage", "student"), "k = t（按 t 分布，P = 95%，有效自由度）"],
    ];
}

// The select's options, from the choices.
export function coverage_options(document, select, contract) {
    select.replaceChildren(...coverage_choices(contract).map(([value, text]) => {
        const option = document.createElement("option");
        option.value = value;
        option.textContent = text;
        return option;
    }));
}

// The choice kept (a name of the contract's), or k = 1 for anything else.
export function kept_coverage(contract, kept) {
    return contract.choices.coverage.includes(kept) ? kept : named(contract, "coverage", "standard");
}

// The lines, from the program's answer: its k, ν_eff and U as texts. k = 1
// adds none; k = 2 says U; k = t says ν_eff (how, in `how`),
// k = t_0.975(ν_eff) and U; a U beyond the double range, that there is no
// result's expression.
export function coverage_lines(answer, unit, how) {
    if (answer.expanded_overflows) {
        return ["扩展不确定度 U = k·u_C 超出了双精度的范围：没有测量结果的表达式。"];
    }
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
