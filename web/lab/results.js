// A run's results as the page reads them from the program (its record:
// count, values, mean, uncertainty, mean_text, uncertainty_text, and the
// first value that is not finite, not_finite_at, with not_finite_text, all
// as the program prints them; null when it computed none), and the one rule for what they allow: the
// picture of the series and the lab report's result show under a run that
// ended with at least two values, all of them finite, and finite results;
// the lab report's result under a run of one finite value too (a quantity
// measured once, whose Type A uncertainty is undefined).

// Why there is no result to show (a clause, without its end), or null when
// there is one; once: a single value is one.
export function why_no_result(results, {once = false} = {}) {
    if (results === null) {
        return "没有计算结果";
    }
    if (results.count < (once ? 1 : 2)) {
        return `测量次数为 ${results.count}，少于两次`;
    }
    if (results.values.length < results.count) {
        return `输入在第 ${results.values.length + 1} 次测量数据之前结束，没有结果`;
    }
    if (results.not_finite_at > 0) {
        return `第 ${results.not_finite_at} 次测量数据为 ${results.not_finite_text}，不是有限数`;
    }
    if (!Number.isFinite(results.mean) || !(Number.isFinite(results.uncertainty) || results.count === 1)) {
        return `平均值为 ${results.mean_text}，A类不确定度为 ${results.uncertainty_text}，不是有限数`;
    }
    return null;
}
