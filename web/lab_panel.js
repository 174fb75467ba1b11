// The result as a lab report writes it, under the results of a run that
// ended with finite results and at least two values: the instrument's limit
// of error Δ仪 and the unit, typed by the student, and whether the
// uncertainty is rounded up (JJF 1059.1 allows it, for safety); then u_A as
// the program printed it, u_B = Δ仪/√3, u_C = √(u_A² + u_B²), E = u_C/|x̄|
// and the result x = (x̄ ± u_C), each a line that can be copied. Every
// number in it is the program's own: its C++ code computes and writes them
// (lab_result, the same in every build); the page writes no number.
import { why_no_result } from "./results.js";

const reasons = {
    not_a_number: "不是一个数", negative: "是负数（允差应不小于零）", not_finite: "超出了双精度的范围",
};

// panel: the section, with its inputs and its list of lines;
// functions(): a promise of the program's functions (wasi_run.js).
export function create(document, panel, functions) {
    const limit = panel.querySelector("#lab-limit");
    const unit = panel.querySelector("#lab-unit");
    const round_up = panel.querySelector("#lab-up");
    const list = panel.querySelector("#lab-lines");
    let results = null; // the run's: {mean, uncertainty, uncertainty_text, ...}

    // The program's answer for the inputs as they stand.
    async function answer() {
        return (await functions()).lab_result(results.mean, results.uncertainty, limit.value, round_up.checked);
    }

    function line(text) {
        const item = document.createElement("li");
        const words = document.createElement("span");
        words.textContent = text;
        const copy = document.createElement("button");
        copy.type = "button";
        copy.textContent = "复制";
        copy.setAttribute("aria-label", `复制：${text}`);
        copy.onclick = () => {
            // Where the clipboard is refused (a page opened from its
            // folder, an old browser), the line is selected to copy.
            const select = () => document.getSelection()?.selectAllChildren(words);
            (navigator.clipboard?.writeText(text) ?? Promise.reject()).catch(select);
        };
        item.append(words, " ", copy);
        return item;
    }

    let shown = 0;
    async function update() {
        const number = ++shown;
        if (results === null) {
            return;
        }
        const a = await answer();
        if (number !== shown || results === null) {
            return; // a later update, or the panel gone
        }
        const u = unit.value.trim() === "" ? "" : ` ${unit.value.trim()}`;
        const lines = [`A类不确定度 u_A = ${results.uncertainty_text}${u}（程序所印）`];
        if (a.reading !== "none" && a.reading !== "number") {
            lines.push(`仪器允差“${limit.value.trim()}”${reasons[a.reading]}：下面只计入A类分量。`);
        }
        if (a.reading === "number") {
            lines.push(`仪器允差 Δ仪 = ${a.limit}${u}`, `B类不确定度 u_B = Δ仪/√3 = ${a.u_b}${u}`);
        }
        if (a.beyond === "1") {
            lines.push("合成不确定度 u_C 超出了双精度的范围：没有测量结果的表达式。");
        } else {
            lines.push(a.reading === "number" ? `合成不确定度 u_C = √(u_A² + u_B²) = ${a.u_c}${u}`
                                              : `合成不确定度 u_C = u_A = ${a.u_c}${u}（没有仪器允差：只计入A类分量）`);
            lines.push(a.relative === "" ? "相对不确定度 E：平均值为零，E 没有定义。"
                                         : `相对不确定度 E = u_C/|x̄| = ${a.relative}%`);
            lines.push(`测量结果 ${a.expression}${u}`);
            if (a.u_c_zero) {
                lines.push("不确定度在双精度下为零：结果是程序所印的平均值。");
            }
        }
        list.replaceChildren(...lines.map(line));
    }

    for (const input of [limit, unit, round_up]) {
        input.addEventListener("input", update);
        input.addEventListener("change", update);
    }

    return {
        // A run has ended with these results (null: none); the panel
        // shows under them when there is a result to write.
        show(run_results) {
            results = why_no_result(run_results) === null ? run_results : null;
            panel.hidden = results === null;
            list.replaceChildren();
            return results === null ? Promise.resolve() : update();
        },
    };
}

