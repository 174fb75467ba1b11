// The student's flows: one table of the places where a lab report went wrong
// in the page, or the student was stuck, each run as a student runs it, from
// a page with nothing kept (student_flows). Chromium runs the table as a
// scenario of its own at a phone's width, Firefox after its sequence, and
// WebKit the flow of paired readings.
import {
    fail, log_text, no_faults, state, typed_run, wait_for, wait_for_log, wait_for_state,
} from "./web_common.mjs";

const text_of = (id) => `document.getElementById('${id}').textContent`;
const shown = (id) => `!document.getElementById('${id}').hidden`;
const lab_lines = "[...document.querySelectorAll('#lab-lines li span')].map((s) => s.textContent)";
const field_value = (id) => `document.getElementById('${id}').value`;

// The page afresh, with nothing kept: what the page keeps as it goes is
// cleared after it has kept it.
async function fresh(driver) {
    await driver.value(`(window.addEventListener("pagehide", () => {
        localStorage.clear();
        sessionStorage.clear();
    }), true)`);
    await driver.reload();
    await wait_for_state(driver, "line");
    await wait_for_log(driver, "请输入重复测量次数：");
}

async function enter(driver, text) {
    await driver.type(text);
    await driver.press("Enter");
}

// The lab panel's fields typed (each cleared first).
async function lab_fields(driver, fields) {
    for (const [id, text] of fields) {
        await driver.value(`(document.getElementById('${id}').value = '', true)`);
        await driver.click(`#${id}`);
        await driver.type(text);
    }
}

// The lab panel's lines once one of them is as wanted.
async function lab_line(driver, test, what) {
    await wait_for(driver, `${lab_lines}.some((line) => ${test})`, what, 10000).catch(async (error) => {
        fail(`${error.message}\nthe lab panel's lines:\n${(await driver.value(lab_lines)).join("\n")}`);
    });
}

// Indirect measurement's value, budget rows (cells apart by |) and lines.
const indirect_section = "[...document.querySelectorAll('#indirect-value span, #budget tr, #indirect-lines li span')]" +
                         ".map((e) => e.tagName === 'TR' ? [...e.cells].map((c) => c.textContent).join('|') : e.textContent)";

// Indirect measurement's section once it holds every line wanted.
async function indirect_lines(driver, what, wanted) {
    await wait_for(driver, `((lines) => ${JSON.stringify(wanted)}.every((w) => lines.includes(w)))(${indirect_section})`,
                   what, 10000)
        .catch(async (error) => fail(`${error.message}\n${(await driver.value(indirect_section)).join("\n")}\n` +
                                     `should hold:\n${wanted.join("\n")}`));
}

// The formula typed into its field, from the page's end.
async function type_formula(driver, formula) {
    await driver.value("(document.getElementById('formula').scrollIntoView(), document.getElementById('formula').focus(), true)");
    await driver.type(formula);
}

// The fit's lines (of any model), and the quantities listed for indirect
// measurement.
const fit_model_lines = "[...document.querySelectorAll('#fit-lines li span')].map((s) => s.textContent)";
const quantities_listed = "[...document.querySelectorAll('#quantities li span')].map((s) => s.textContent).join('\\n')";
// (Those of the symbols given alone: Firefox may keep an earlier flow's
// fit after the storage was cleared, its field's change coming as the
// page goes.)
const fit_kept = (...symbols) => `[...document.querySelectorAll('#quantities li span')].map((s) => s.textContent)
    .filter((q) => ${JSON.stringify(symbols)}.some((symbol) => q.startsWith(symbol + ' = '))).join('\\n')`;

// The fit's fields set (a select's choice by its name), each as one input.
async function fit_fields(driver, fields) {
    await driver.value(`(() => {
        for (const [id, value] of Object.entries(${JSON.stringify(fields)})) {
            const field = document.getElementById(id);
            field.value = value;
            field.dispatchEvent(new Event("input"));
        }
        return true;
    })()`);
}

// The fit's lines once they hold each of those wanted.
async function fit_holds(driver, wanted) {
    await wait_for(driver, `((lines) => ${JSON.stringify(wanted)}.every((w) => lines.includes(w)))(${fit_model_lines})`,
                   `the fit's lines ${wanted[0]} …`, 20000)
        .catch(async (error) => fail(`${error.message}\nthe lines:\n${(await driver.value(fit_model_lines)).join("\n")}\n` +
                                     `should hold:\n${wanted.join("\n")}`));
}

// The fit's picture drawn with its title, the curve through the points,
// error bars or none.
async function fit_picture_drawn(driver, title, bars) {
    await wait_for(driver, `document.querySelector('#fit-picture title')?.textContent === '${title}' && ` +
                           "document.querySelector('#fit-picture svg polyline.curve') !== null && " +
                           `(document.querySelector('#fit-picture svg g.bars') !== null) === ${bars}`,
                   `the fit's picture (${title}${bars ? ", error bars" : ""})`, 10000);
}

// The end of a run at its exit prompt: a key.
async function end_run(driver) {
    await wait_for_state(driver, "key");
    await driver.press("x");
    await wait_for_state(driver, "ended");
}

const flows = [
    ["the settings of one quantity carry over into the next", async (driver) => {
        await typed_run(driver, ["20.02", "20.04", "20.00"]);
        await wait_for(driver, text_of("lab-fresh") + ".includes('从空白开始')", "a new run says its settings start empty");
        await lab_fields(driver, [["lab-limit", "0.02"], ["lab-unit", "mm"], ["lab-symbol", "d"]]);
        await lab_line(driver, "line === '测量结果 d = (20.020 ± 0.016) mm'", "the result line named by its symbol");
        await typed_run(driver, ["106.82", "106.80"]);
        const fields = await driver.value(`['lab-limit', 'lab-unit', 'lab-symbol'].map((id) => document.getElementById(id).value)
            .concat([document.getElementById('lab-up').checked, document.getElementById('lab-k').selectedIndex])`);
        if (JSON.stringify(fields) !== JSON.stringify(["", "", "", false, 0]) || !(await driver.value(shown("lab-fresh")))) {
            fail(`the next quantity's settings: ${JSON.stringify(fields)}`);
        }
        // (u_A = 0.00999999999999801 rounds to 0.010, whose first digit is 1: two digits.)
        await lab_line(driver, "line === '测量结果 x = (106.810 ± 0.010)'", "the next quantity's result, with no unit");
    }],

    ["several values typed on one line, apart by commas", async (driver) => {
        await enter(driver, "5");
        await wait_for_log(driver, "请输入第1次测量数据： ");
        await enter(driver, "19.98, 20.02，20.00、19.96\t20.04");
        await wait_for_state(driver, "key");
        if (!(await driver.value(log_text)).includes("该数据的平均值为：20.000000") ||
            !(await driver.value(text_of("line-note"))).includes("5 个数")) {
            fail(`five values on one line:\n${await driver.value(log_text)}\nthe note: ${await driver.value(text_of("line-note"))}`);
        }
        await end_run(driver);
    }],

    ["a decimal comma read as two values", async (driver) => {
        await enter(driver, "2");
        await wait_for_log(driver, "请输入第1次测量数据： ");
        await enter(driver, "9,81");
        await wait_for(driver, text_of("line-note") + ".includes('小数点')", "a decimal comma is asked again, with the reason");
        if ((await driver.value(field_value("line"))) !== "9,81" || (await driver.value(log_text)).includes("9,81") ||
            (await driver.value(state)) !== "line") {
            fail(`a decimal comma: the field ${await driver.value(field_value("line"))}, the log\n${await driver.value(log_text)}`);
        }
        await driver.value(`(document.getElementById('line').value = '', true)`);
        await enter(driver, "9.81m");
        await wait_for(driver, text_of("line-note") + ".includes('只读取了“9.81”')", "what the program took of a line is said");
        await enter(driver, "9.79");
        await end_run(driver);
        if (!(await driver.value(log_text)).includes("该数据的平均值为：9.800000")) {
            fail(`after a line the program took part of:\n${await driver.value(log_text)}`);
        }
        // A part that is no number among several: held, not lost with the
        // numbers after it; more values than the count asks for: said.
        await driver.click("#new-run");
        await wait_for_state(driver, "line");
        await enter(driver, "2");
        await wait_for_log(driver, "请输入第1次测量数据： ");
        await enter(driver, "19.98,20.02,2O.00");
        await wait_for(driver, text_of("line-note") + ".includes('其中“2O.00”不是一个数')", "a line with a part that is no number held");
        await driver.value(`(document.getElementById('line').value = '', true)`);
        await enter(driver, "1 2 3");
        await end_run(driver);
        await wait_for(driver, text_of("line-note") + ".includes('其后输入的 1 行没有读取（3）')", "a value beyond the count said");
    }],

    ["a typo in the middle of a run has no way back", async (driver) => {
        if (!(await driver.value(text_of("keys-note"))).includes("Ctrl+D")) {
            fail("the page does not say what Ctrl+D does");
        }
        await enter(driver, "3");
        await wait_for_log(driver, "请输入第1次测量数据： ");
        await enter(driver, "1");
        await wait_for_log(driver, "请输入第2次测量数据： ");
        await enter(driver, "55");
        await wait_for_log(driver, "请输入第3次测量数据： ");
        await driver.click("#undo");
        const back = "请输入重复测量次数：3\n\n请输入第1次测量数据： 1\n请输入第2次测量数据： ";
        await wait_for(driver, `${log_text} === ${JSON.stringify(back)} && ${state} === 'line'`, "the last value taken back");
        // (The run as it now is, kept: a reload goes on with it.)
        await driver.reload();
        await wait_for(driver, `${log_text} === ${JSON.stringify(back)} && ${state} === 'line'`,
                       "a reload goes on with the run as it was after the undo");
        await enter(driver, "2");
        await enter(driver, "7");
        await wait_for_state(driver, "key");
        await driver.click("#undo");  // (at the exit prompt too)
        await wait_for_log(driver, "请输入第3次测量数据： ");
        await wait_for_state(driver, "line");
        // Ctrl+D, the end of the input, taken back alone.
        await driver.value(`document.getElementById('line').dispatchEvent(
            new KeyboardEvent('keydown', {key: 'd', ctrlKey: true, bubbles: true, cancelable: true}))`);
        await wait_for_state(driver, "key");
        await driver.click("#undo");
        await wait_for_state(driver, "line");
        if (!(await driver.value(log_text)).endsWith("请输入第2次测量数据： 2\n请输入第3次测量数据： ")) {
            fail(`Ctrl+D taken back:\n${await driver.value(log_text)}`);
        }
        await enter(driver, "3");
        await end_run(driver);
        const log = await driver.value(log_text);
        if (!log.includes("该数据的平均值为：2.000000") || log.includes("55") || log.includes("7\n")) {
            fail(`after two values taken back:\n${log}`);
        }
    }],

    ["the outlier's rerun rewrites the raw data", async (driver) => {
        await typed_run(driver, ["60.40", "60.38", "60.42", "60.41", "60.39", "60.40", "61.90"]);
        await lab_fields(driver, [["lab-limit", "0.01"], ["lab-unit", "s"]]);
        await wait_for(driver, `document.querySelector('#grubbs button') !== null`, "the outlier named", 10000);
        await driver.click("#grubbs button");
        await wait_for(driver, `${state} === 'ended' && ${text_of("grubbs")}.includes('已剔除第 7 个值 61.90')`,
                       "the rerun goes to its results by itself and says which value went", 20000);
        const log = await driver.value(log_text);
        const rerun = log.slice(log.lastIndexOf("请输入重复测量次数："));
        if (!rerun.startsWith("请输入重复测量次数：6\n\n请输入第1次测量数据： 60.40\n") || rerun.includes("61.9")) {
            fail(`the rerun is not fed the values as typed:\n${rerun}`);
        }
        const fields = await driver.value(`[${field_value("lab-limit")}, ${field_value("lab-unit")}]`);
        if (fields.join("|") !== "0.01|s") {
            fail(`the rerun's settings: ${fields}`);
        }
    }],

    ["figures of the lab panel that cannot be read", async (driver) => {
        await typed_run(driver, ["9.81", "9.79", "9.83"]);
        await lab_fields(driver, [["lab-limit", "1e308"]]);
        await lab_line(driver, "line === '仪器允差 Δ仪 = 1e308'", "Δ echoed as typed");
        const lines = await driver.value(lab_lines);
        const unreadable = lines.filter((line) => /inf|nan|io|\d{40}/i.test(line));
        if (unreadable.length > 0) {
            fail(`lines that cannot be read:\n${unreadable.join("\n")}`);
        }
        await lab_fields(driver, [["lab-limit", "   "]]);
        await lab_line(driver, "line.startsWith('合成不确定度 u_C = u_A')", "white space alone is no limit");
        if ((await driver.value(lab_lines)).some((line) => line.includes("不是一个数"))) {
            fail(`an empty limit: ${(await driver.value(lab_lines)).join("\n")}`);
        }
        await typed_run(driver, ["5.890e-7", "5.893e-7", "5.896e-7"]);
        await lab_line(driver, "line.startsWith('A类不确定度 u_A = 1.732 × 10⁻¹⁰（程序所印：0.000000）')",
                       "u_A with its significant digits beside the program's");
    }],

    ["labels: the result's name, k = t, a symbol taken twice, a quantity deleted", async (driver) => {
        await typed_run(driver, ["20.02", "20.04"]);
        if (!(await driver.value("[...document.querySelectorAll('#lab-k option')].some((o) => o.textContent.includes('t 分布'))"))) {
            fail(`k = t reads: ${await driver.value("[...document.querySelectorAll('#lab-k option')].map((o) => o.textContent).join(' | ')")}`);
        }
        await lab_fields(driver, [["lab-limit", "0.02"], ["lab-symbol", "d"]]);
        await wait_for(driver, text_of("lab-symbol-note") + ".includes('已保存为量 d')", "the first d kept", 10000);
        await typed_run(driver, ["20.10", "20.12"]);
        await lab_fields(driver, [["lab-limit", "0.02"], ["lab-symbol", "d"]]);
        await wait_for(driver, text_of("lab-symbol-note") + ".includes('已是另一个量的符号')", "a symbol taken twice refused", 10000);
        await driver.click("#lab-symbol-note button");
        await wait_for(driver, text_of("lab-symbol-note") + ".includes('已保存为量 d')", "the other d replaced", 10000);
        const listed = "[...document.querySelectorAll('#quantities li span')].map((s) => s.textContent)";
        await wait_for(driver, `${listed}.length === 1 && ${listed}[0].startsWith('d = 20.110000')`, "one d, the new one");
        await driver.click("#quantities button");
        await wait_for(driver, `${shown("lab-symbol-note")} === false && ${field_value("lab-symbol")} === ''`,
                       "a deleted quantity's note and symbol cleared");
    }],

    ["a Chinese keyboard in the formula, and a budget wider than a phone", async (driver) => {
        await typed_run(driver, ["20.02", "20.04", "20.00"]);
        await lab_fields(driver, [["lab-limit", "0.02"], ["lab-unit", "mm"], ["lab-symbol", "d"]]);
        await wait_for(driver, text_of("lab-symbol-note") + ".includes('已保存为量 d')", "d kept", 10000);
        await typed_run(driver, ["50.12", "50.10", "50.14"]);
        await lab_fields(driver, [["lab-limit", "0.02"], ["lab-unit", "mm"], ["lab-symbol", "h"]]);
        await wait_for(driver, text_of("lab-symbol-note") + ".includes('已保存为量 h')", "h kept", 10000);
        await driver.click("#formula");
        await driver.type("V＝pi*d^2*h/（4） @");
        const fault = "[...document.querySelectorAll('#indirect-value li span')].map((s) => s.textContent).join('')";
        await wait_for(driver, `${fault}.includes('“@”')`, "the fault names the wrong character", 10000)
            .catch(async (error) => fail(`${error.message}
${await driver.value(fault)}`));
        await driver.press("Backspace");
        await driver.press("Backspace");
        await wait_for(driver, `${field_value("formula")} === 'V=pi*d^2*h/(4)'`, "（ ）＝ read as ASCII", 10000);
        await wait_for(driver, `${fault}.includes('V = ')`, "the formula's value", 10000)
            .catch(async (error) => fail(`${error.message}
${await driver.value(fault)}`));
        // Every cell of the budget on the screen, however narrow.
        const off = await driver.value(`[...document.querySelectorAll('#budget td, #budget tbody th')]
            .filter((cell) => cell.getBoundingClientRect().right > document.documentElement.clientWidth + 0.5).length`);
        if (off > 0 || (await driver.value("document.querySelectorAll('#budget tbody tr').length")) !== 2) {
            fail(`${off} cells of the budget off the screen`);
        }
    }],

    ["paired readings: the line, 逐差法, the slope kept, a formula with the covariance", async (driver) => {
        await wait_for(driver, shown("fit"), "the section for paired readings, without a run", 10000);
        const fit_lines = "[...document.querySelectorAll('#fit-lines li span, #fit-differences li span')].map((s) => s.textContent)";
        // Lines typed into the pairs' field, Enter between them.
        const type_lines = async (lines) => {
            for (const [i, line] of lines.entries()) {
                if (i > 0) {
                    await driver.press("Enter");
                }
                await driver.type(line);
            }
        };
        await driver.click("#fit-data");
        await type_lines(["1 2", "2 x"]);
        const fit_state = async () => `the pairs: ${JSON.stringify(await driver.value(field_value("fit-data")))}, the lines:\n` +
                                      (await driver.value(fit_lines)).join("\n");
        await wait_for(driver, `${fit_lines}.join('').includes('第 2 行不是两个数')`, "a line that is not a pair named", 10000)
            .catch(async (error) => fail(`${error.message}\n${await fit_state()}`));
        await driver.value(`(document.getElementById('fit-data').value = '', true)`);
        // (Typed as a student types a spring's loads and lengths: a Chinese
        // comma between x and y, spaces, a tab. x counts the weights hung,
        // with no unit: the formula's 2.5 below is a plain number, as a
        // number in a formula is, and c + k*2.5 is then a sum of lengths.)
        await type_lines(["1，2.10", "2 3.95", "3 6.02", "4 8.01", "5 9.98", "6 12.05"]);
        await lab_fields(driver, [["fit-y-unit", "cm"], ["fit-y-limit", "0.05"],
                                  ["fit-b-symbol", "k"], ["fit-a-symbol", "c"]]);
        await wait_for(driver, `${text_of("fit-note")}.includes('已保存为量 c')`, "slope and intercept kept", 10000)
            .catch(async (error) => fail(`${error.message}\n${await driver.value(text_of("fit-note"))}`));
        const got = (await driver.value(fit_lines)).join("\n");
        for (const wanted of ["6 个点；直线 y = a + b·x，最小二乘法", "斜率 b = 1.99514 cm", "测量结果 k = (1.995 ± 0.014) cm",
                              "逐差法：x 等间距（Δx = 1），6 个点分成前后两组（每组 3 个），δ_i = y_(i+3) − y_i",
                              "u_B(δ̄) = √2·Δ仪/√3 = 0.04082 cm（每个 δ_i 是两次读数之差，两次读数各有 Δ仪/√3；" +
                              "仪器的误差不因对各 δ_i 取平均而减小，故不除以 √3，取较稳妥的值）",
                              "逐差法：b = δ̄/(3·Δx) = 1.99667 cm，u(b) = 0.01905 cm", "cov(a, b) = −x̄·u(b)² = -0.0006735 cm·cm"]) {
            if (!got.split("\n").includes(wanted)) {
                fail(`the fit has no line "${wanted}":\n${got}`);
            }
        }
        if (!(await driver.value("document.querySelector('#fit-picture svg') !== null"))) {
            fail("no plot of the pairs");
        }
        // The residuals' view, kept as the pairs change.
        const view = "document.querySelector('#fit-picture .buttons button').textContent";
        await driver.value("(document.querySelector('#fit-picture .buttons button').click(), true)");
        await wait_for(driver, `${view} === '拟合图'`, "the residuals shown", 5000);
        await driver.value("(document.getElementById('formula').scrollIntoView(), document.getElementById('formula').focus(), true)");
        await driver.type("l = c + k*2.5");
        const indirect_state = async () => `the formula: ${await driver.value(field_value("formula"))}, the section:\n` +
            await driver.value("document.getElementById('indirect').innerText");
        await wait_for(driver, "[...document.querySelectorAll('#budget tr')].some((row) => row.textContent.startsWith('cov(k, c)'))",
                       "the covariance's row in the budget", 10000)
            .catch(async (error) => fail(`${error.message}\n${await indirect_state()}`));
        await driver.value(`(() => {
            const select = document.getElementById("formula-k");
            select.value = "student";
            select.dispatchEvent(new Event("input"));
            return true;
        })()`);
        await wait_for(driver, "[...document.querySelectorAll('#indirect-lines li')].some((li) => li.textContent.includes('ν_eff 没有定义'))",
                       "k = t with correlated inputs said to be undefined", 10000);
        await driver.click("#indirect-lines button:not([aria-label])");
        await wait_for(driver, "[...document.querySelectorAll('#indirect-lines li span')].some((s) => s.textContent.startsWith('测量结果 l = ') && s.textContent.endsWith('，k = 2'))",
                       "k = 2 offered and taken", 10000);
        const off = await driver.value(`[...document.querySelectorAll('#budget td, #budget tbody th, #fit li, #fit-picture svg')]
            .filter((cell) => cell.getBoundingClientRect().right > document.documentElement.clientWidth + 0.5).length`);
        if (off > 0) {
            fail(`${off} parts of the fit or the budget off the screen`);
        }
        const covariance_row = "[...document.querySelectorAll('#budget tr')].find((row) => row.textContent.startsWith('cov(k, c)'))";
        // (At x₀ = 2.5, near x̄ = 3.5, the covariance takes back more than
        // u_C² of c's and k's terms: their shares would be beyond 100 %.)
        if (await driver.value(`${covariance_row}.cells[5].textContent`) !== "—" ||
            !/^2·c·c·cov = -\d/.test(await driver.value(`${covariance_row}.cells[4].textContent`)) ||
            !(await driver.value("document.getElementById('budget-note').textContent")).includes("k 和 c 相关")) {
            fail(`the covariance's term, its share and the note: ${await driver.value(`${covariance_row}.textContent`)}\n` +
                 await driver.value("document.getElementById('budget-note').textContent"));
        }
        // The pairs changed: the kept quantities follow; no longer a fit:
        // they go, and the page says why.
        const listed = "[...document.querySelectorAll('#quantities li span')].map((s) => s.textContent).join('\\n')";
        await driver.value("(document.getElementById('fit-data').focus(), document.getElementById('fit-data').setSelectionRange(1e6, 1e6), true)");
        await driver.press("Enter");
        await driver.type("7 14.02");
        await wait_for(driver, `${listed}.includes('直线拟合的斜率，7 个点')`, "the kept slope follows the pairs", 10000)
            .catch(async (error) => fail(`${error.message}\n${await driver.value(listed)}`));
        await wait_for(driver, `${view} === '拟合图' && document.querySelector('#fit-picture title').textContent.includes('残差')`,
                       "the residuals' view kept as the pairs change", 5000);
        await driver.press("Enter");
        await driver.type("8 x");
        await wait_for(driver, `${listed} === '' && ${text_of("fit-note")}.includes('不能保存为量 k')`,
                       "the slope and intercept gone with the fit", 10000)
            .catch(async (error) => fail(`${error.message}\n${await driver.value(listed)}\n${await driver.value(text_of("fit-note"))}`));
        // A line far from zero (x near 3·10⁶, a hundredth apart): the value at
        // x₀ (named E, as Young's modulus is: its relative uncertainty is not
        // "E") keeps its uncertainty, s·√(1/n + (x₀ − x̄)²/Sxx) = 0.0022556 cm
        // (shown in m, the SI unit, as no unit is typed), and
        // the budget says why it shows no shares (they would be far beyond
        // 100 %).
        const far = Array.from({length: 10}, (_, i) => `${(3000000 + i / 100).toFixed(2)} ` +
                               ["1.513", "1.748", "2.011", "2.262", "2.497", "2.760", "3.002", "3.254", "3.495", "3.761"][i]);
        await driver.value(`(() => {
            const data = document.getElementById("fit-data");
            data.value = ${JSON.stringify(far.join("\n"))};
            data.dispatchEvent(new Event("input"));
            const formula = document.getElementById("formula");
            formula.value = "E = c + k*3000000.045";
            formula.dispatchEvent(new Event("input"));
            const k = document.getElementById("formula-k");
            k.value = "standard";
            k.dispatchEvent(new Event("input"));
            return true;
        })()`);
        await wait_for(driver, "[...document.querySelectorAll('#indirect-lines li span')].some((s) => " +
                               "s.textContent.startsWith('合成不确定度 u_C(E) = ') && s.textContent.endsWith(' = 0.00002256 m')) && " +
                               "[...document.querySelectorAll('#indirect-lines li span')].some((s) => " +
                               "s.textContent === '相对不确定度 u_r(E) = u_C/|E| = 0.086%')",
                       "u_C of a line far from zero, and a result named E with its relative uncertainty", 10000)
            .catch(async (error) => fail(`${error.message}\n${await indirect_state()}`));
        if (!(await driver.value("document.getElementById('budget-note').textContent")).includes("超过 100%") ||
            (await driver.value("[...document.querySelectorAll('#budget td')].some((cell) => /\\d%$/.test(cell.textContent))"))) {
            fail(`shares beyond 100 % shown, or not a word on them:\n${await indirect_state()}`);
        }
    }],

    // The fit by another model (each model's figures: an mpmath model of
    // its fit, at 50 digits, in web_panels.mjs beside its lines).
    ["paired readings through the origin: Ohm's law, R kept with ν = n − 1", async (driver) => {
        await wait_for(driver, shown("fit"), "the section for paired readings", 10000);
        await fit_fields(driver, {"fit-model": "origin",
                                  "fit-data": "0.100 0.512\n0.200 1.005\n0.300 1.521\n0.400 2.008\n0.500 2.497\n0.600 3.012",
                                  "fit-x-symbol": "I", "fit-x-unit": "A", "fit-y-symbol": "U", "fit-y-unit": "V",
                                  "fit-b-symbol": "R"});
        await fit_holds(driver, ["6 个点；过原点的直线 y = b·x，最小二乘法", "R = 5.01912 Ω，u = 0.01042 Ω",
                                 "残差的标准差 s = 0.009943 V（ν = n − 1 = 5）", "测量结果 R = (5.019 ± 0.010) Ω"]);
        // (No intercept, no 逐差法; what the lab reads in the units said.)
        if (await driver.value(`${shown("fit-a-symbol-label")} || ${shown("fit-y-limit-label")} ||
                                ${text_of("fit-differences")} !== ''`) ||
            await driver.value(text_of("fit-x-unit-note")) !== "x 的单位：安培（A）" ||
            await driver.value(text_of("fit-y-unit-note")) !== "y 的单位：伏特（V）") {
            fail(`through the origin, the fields and notes:\n${await driver.value("document.getElementById('fit').innerText")}`);
        }
        await wait_for(driver, `${fit_kept("R")} === 'R = 5.01912 Ω，u = 0.01042 Ω（过原点直线拟合的斜率，6 个点，ν = 5）'`,
                       "R kept with its u and ν = n − 1", 10000)
            .catch(async (error) => fail(`${error.message}\n${await driver.value(quantities_listed)}`));
        await fit_picture_drawn(driver, "曲线拟合图", false);
        // Back to the line, weighted no more: today's line and 逐差法, and the
        // slope kept under R again, as the line's.
        await fit_fields(driver, {"fit-model": "line"});
        await fit_holds(driver, ["6 个点；直线 y = a + b·x，最小二乘法"]);
        await wait_for(driver, `${fit_kept("R")}.startsWith('R = ') && ${fit_kept("R")}.endsWith('（直线拟合的斜率，6 个点，ν = 4）')`,
                       "the line's slope kept under R in its stead", 10000)
            .catch(async (error) => fail(`${error.message}\n${await driver.value(quantities_listed)}`));
    }],

    ["paired readings weighted: Newton's rings by each D²'s u", async (driver) => {
        await wait_for(driver, shown("fit"), "the section for paired readings", 10000);
        await fit_fields(driver, {"fit-weights": "u_y",
                                  "fit-data": "5 11.792 0.028\n6 14.100 0.031\n7 16.516 0.033\n8 18.836 0.035\n" +
                                              "9 21.243 0.038\n10 23.552 0.040\n11 25.959 0.042\n12 28.249 0.043",
                                  "fit-x-symbol": "m", "fit-y-symbol": "D²", "fit-y-unit": "mm²"});
        await fit_holds(driver, ["8 个点；直线 y = a + b·x，加权最小二乘法（权重 1/u(y)²）", "b = 2.35753 mm²，u = 0.005476 mm²",
                                 "χ² = Σ((y_i − f(x_i))/u(y_i))² = 4.439（ν = n − 2 = 6）", "χ²/ν = 0.7398",
                                 "χ² 不小于此值的概率 Q = 0.618", "χ² 与自由度相符：所给的 u(y) 与数据的离散程度一致。"]);
        if (!(await driver.value(text_of("fit-model-note"))).includes("x y u(y)")) {
            fail(`the weights' note: ${await driver.value(text_of("fit-model-note"))}`);
        }
        // The error bars, and the weighted residuals at the residuals' turn.
        await fit_picture_drawn(driver, "曲线拟合图", true);
        await driver.value("(document.querySelector('#fit-picture .buttons button').click(), true)");
        await wait_for(driver, "document.querySelector('#fit-picture title').textContent === '拟合的残差图' && " +
                               "document.querySelector('#fit-picture desc').textContent.includes('加权残差')",
                       "the weighted residuals drawn", 5000);
        // A u(y) of zero: said, and nothing else.
        await fit_fields(driver, {"fit-data": "5 11.792 0.028\n6 14.100 0\n7 16.516 0.033"});
        await wait_for(driver, `${fit_model_lines}.length === 1 && ${fit_model_lines}[0].includes('u(y)') && ` +
                               "document.getElementById('fit-picture').hidden", "a u(y) of zero said alone", 10000)
            .catch(async (error) => fail(`${error.message}\n${(await driver.value(fit_model_lines)).join("\n")}`));
    }],

    ["paired readings by a formula: an RC discharge from its starting values", async (driver) => {
        await wait_for(driver, shown("fit"), "the section for paired readings", 10000);
        await fit_fields(driver, {"fit-model": "formula",
                                  "fit-data": "0 10.010\n1 8.065\n2 6.543\n3 5.297\n4 4.259\n5 3.447\n6 2.803\n" +
                                              "7 2.246\n8 1.829\n9 1.462\n10 1.198",
                                  "fit-x-symbol": "t", "fit-x-unit": "s", "fit-y-unit": "V"});
        // (Typed as a Chinese keyboard types them: its parentheses, its
        // equals sign and comma.)
        await driver.click("#fit-formula");
        await driver.type("U＝U0*exp（-x/τ）");
        await driver.click("#fit-starts");
        await driver.type("U0 = 10");
        await wait_for(driver, `${field_value("fit-formula")} === 'U=U0*exp(-x/τ)'`, "the formula read as ASCII", 5000);
        // 初值 without τ's: said in words, nothing shown, nothing kept.
        await fit_holds(driver, ["公式里的 τ 既不是自变量 x，也没有初值：它若是参数，请在初值里给出它，例如 τ = 1。"]);
        if ((await driver.value(fit_model_lines)).length !== 1 || !(await driver.value("document.getElementById('fit-picture').hidden")) ||
            (await driver.value(fit_kept("U0", "τ"))) !== "") {
            fail(`a starting value missing:\n${(await driver.value(fit_model_lines)).join("\n")}\n` +
                 await driver.value(quantities_listed));
        }
        await driver.type("，τ = 5");
        await fit_holds(driver, ["11 个点；公式 U=U0*exp(-x/τ)，最小二乘法，列文伯格–马夸特法（精确导数）", "U0 = 10.0022，u = 0.009525",
                                 "τ = 4.69926，u = 0.007693", "残差的标准差 s = 0.01221 V（ν = n − 2 = 9）",
                                 "相关系数 r(U0, τ) = -0.6520", "测量结果 τ = (4.699 ± 0.008)"]);
        await fit_picture_drawn(driver, "曲线拟合图", false);
        // The parameters kept as one fit's group, ν = n − p; kept no more
        // once the box is cleared.
        const kept = ["U0 = 10.0022，u = 0.009525（公式拟合的参数 U0，11 个点，ν = 9）",
                      "τ = 4.69926，u = 0.007693（公式拟合的参数 τ，11 个点，ν = 9）"].join("\n");
        await wait_for(driver, `${fit_kept("U0", "τ")} === ${JSON.stringify(kept)}`,
                       "U0 and τ kept", 10000)
            .catch(async (error) => fail(`${error.message}\n${await driver.value(quantities_listed)}`));
        const group = await driver.value("JSON.parse(localStorage.getItem('typea.quantities'))" +
                                         ".map((q) => [q.symbol, q.fit_group !== '', q.fit_index, q.fit_covariances.length, q.freedom])");
        if (JSON.stringify(group) !== JSON.stringify([["U0", true, 0, 2, 9], ["τ", true, 1, 2, 9]])) {
            fail(`the parameters kept: ${JSON.stringify(group)}`);
        }
        // A formula over both takes their covariance (a row of the budget).
        await type_formula(driver, "I0 = U0/τ");
        await wait_for(driver, `${indirect_section}.some((line) => line.startsWith('cov(U0, τ)|'))`,
                       "the group's covariance in the budget", 10000)
            .catch(async (error) => fail(`${error.message}\n${(await driver.value(indirect_section)).join("\n")}`));
        await driver.click("#fit-keep");
        await wait_for(driver, `${fit_kept("U0", "τ")} === ''`, "the parameters kept no more", 10000);
        // Back after a reload: the model, the formula and its starting values.
        await driver.reload();
        await wait_for(driver, `${field_value("fit-model")} === 'formula' && ${field_value("fit-starts")} === 'U0 = 10，τ = 5' && ` +
                               `${shown("fit-formula-label")} && !document.getElementById('fit-keep').checked`,
                       "the model's inputs back after a reload", 10000);
        await fit_holds(driver, ["τ = 4.69926，u = 0.007693"]);
    }],

    ["Young's modulus: L, D, b and Δn in cm, d in mm, E in Pa and in GPa", async (driver) => {
        // (Each quantity a run of its own, with its limit of error, unit
        // and symbol, as a student keeps them.)
        for (const [values, limit, unit, symbol] of [[["9.800"], "0.002", "N", "F"], [["80.00"], "0.05", "cm", "L"],
                                                     [["150.00"], "0.05", "cm", "D"],
                                                     [["0.600", "0.602", "0.598", "0.601", "0.599"], "0.004", "mm", "d"],
                                                     [["7.50"], "0.02", "cm", "b"],
                                                     [["0.55", "0.56", "0.54"], "0.01", "cm", "Δn"]]) {
            await typed_run(driver, values);
            await lab_fields(driver, [["lab-limit", limit], ["lab-unit", unit], ["lab-symbol", symbol]]);
            await wait_for(driver, text_of("lab-symbol-note") + `.includes('已保存为量 ${symbol}')`, `${symbol} kept`, 10000);
        }
        await type_formula(driver, "E = 8*F*L*D/(pi*d^2*b*Δn)");
        const expect_lines = (what, wanted) => indirect_lines(driver, what, wanted);
        // Every length in SI, E in Pa: 2.0 × 10¹¹, not the 10⁶ times smaller
        // figure the lengths as typed would give.
        await expect_lines("E in Pa, the lengths converted", [
            "E = 2.01661 × 10¹¹ Pa（各量取平均值代入公式）",
            "d|-6.722 × 10¹¹ Pa/mm|0.002415 mm|1.624 × 10⁹|22.5%",
            "单位：各量换算为国际单位制（SI）单位代入公式：L、D、b、Δn 由 cm 换算为 m，d 由 mm 换算为 m。",
        ]);
        await lab_fields(driver, [["formula-unit", "GPa"]]);
        await expect_lines("E in GPa", [
            "E = 201.661 GPa（各量取平均值代入公式）",
            "d|-672.2 GPa/mm|0.002415 mm|1.624|22.5%",
        ]);
        const result = await driver.value(`${indirect_section}.find((line) => line.startsWith('测量结果 E = ')) ?? ''`);
        if (!/^测量结果 E = \(\d+ ± \d+\) GPa$/.test(result)) {
            fail(`the result in GPa: "${result}"`);
        }
    }],

    ["a grating's wavelength: θ read in degrees and minutes, λ in nm; lengths and times added", async (driver) => {
        // (Five readings of the first order's angle in degrees and minutes,
        // as a spectrometer's vernier gives them, one line apart by commas.)
        await enter(driver, "5");
        await wait_for_log(driver, "请输入第1次测量数据： ");
        await enter(driver, "19°07′, 19°08′, 19°07′30″, 19°06′30″, 19°07.5′");
        await wait_for(driver, text_of("line-note") + " === '已将 19°07′ 按 19.116666666666667、19°08′ 按 19.133333333333333、" +
                               "19°07′30″ 按 19.125 等 5 个角度读入（度）。'", "the readings said as decimal degrees", 10000)
            .catch(async (error) => fail(`${error.message}\n${await driver.value(text_of("line-note"))}`));
        await end_run(driver);
        if (!(await driver.value(log_text)).includes("请输入第5次测量数据： 19.125\n\n\n该数据的平均值为：19.121667")) {
            fail(`the readings in degrees:\n${await driver.value(log_text)}`);
        }
        await lab_fields(driver, [["lab-limit", "1′"], ["lab-unit", "°"], ["lab-symbol", "θ"]]);
        await lab_line(driver, "line === '测量结果 θ = (19.122 ± 0.011)°'", "θ in degrees, Δ仪 1′");
        await lab_line(driver, "line === '测量结果（度、分）θ = 19°07.3′ ± 0.6′'", "θ in degrees and minutes");
        await wait_for(driver, text_of("lab-symbol-note") + ".includes('已保存为量 θ')", "θ kept", 10000);
        // λ = d·sin θ, d = 1/600 mm written as 10⁶/600 nm: a plain number,
        // taken in nm as it stands; sin of θ in ° is its sine. (In Python,
        // from the readings' doubles: θ̄ = 19.121666666666666°, λ =
        // 545.95868736598… nm, u_C(θ) = √(0.0042492² + (1/60/√3)²) =
        // 0.010519°, u_C(λ) = (10⁶/600)·cos θ̄·u_C(θ)·π/180 = 0.28910 nm.)
        await type_formula(driver, "λ = 1e6/600*sin(θ)");
        await lab_fields(driver, [["formula-unit", "nm"]]);
        await wait_for(driver, `${text_of("formula-unit-note")} === '单位：纳米（10⁻⁹ m）' && ${shown("formula-unit-note")}`,
                       "the formula's unit said as it is typed", 10000)
            .catch(async (error) => fail(`${error.message}\n${await driver.value(text_of("formula-unit-note"))}`));
        await indirect_lines(driver, "λ in nm from θ in degrees", [
            "λ = 545.959 nm（各量取平均值代入公式）",
            "θ|27.48 nm/°|0.01052°|0.2891|100%",
            "单位：θ 的单位是 °，换算为弧度（rad）代入公式：三角函数按弧度计算，sin(θ) 就是这个角的正弦。" +
                "公式的值是纯数（没有单位），按所填的单位 nm 给出，不作换算：公式里的数以哪个单位计，由公式自己决定。",
            "合成不确定度 u_C(λ) = √Σ(c_i·u_i)² = 0.2891 nm",
            "测量结果 λ = (545.96 ± 0.29) nm",
        ]);
        // A length and a time added: said in words, and no result.
        for (const [values, limit, unit, symbol] of [[["1.20"], "0.01", "m", "L"], [["2.50"], "0.01", "s", "t"]]) {
            await typed_run(driver, values);
            await lab_fields(driver, [["lab-limit", limit], ["lab-unit", unit], ["lab-symbol", symbol]]);
            await wait_for(driver, text_of("lab-symbol-note") + `.includes('已保存为量 ${symbol}')`, `${symbol} kept`, 10000);
        }
        await lab_fields(driver, [["formula-unit", "m"], ["formula", "y = L + t"]]);
        const fault = "公式里“L + t”的两项量纲不同：“L”是 m，“t”是 s，不能相加减。";
        await wait_for(driver, `JSON.stringify(${indirect_section}) === ${JSON.stringify(JSON.stringify([fault]))} && ` +
                               "document.getElementById('budget').hidden",
                       "a sum of a length and a time refused in words, with no result", 10000)
            .catch(async (error) => fail(`${error.message}\n${(await driver.value(indirect_section)).join("\n")}`));
        if (await driver.value(shown("monte-carlo"))) {
            fail("the Monte Carlo method offered for a formula with no result");
        }
    }],

    ["Monte Carlo beside the GUM's result", async (driver) => {
        for (const [values, symbol] of [[["20.02", "20.04", "20.00", "20.02", "20.03"], "d"],
                                        [["50.12", "50.10", "50.14", "50.11", "50.13"], "h"]]) {
            await typed_run(driver, values);
            await lab_fields(driver, [["lab-limit", "0.02"], ["lab-unit", "mm"], ["lab-symbol", symbol]]);
            await wait_for(driver, text_of("lab-symbol-note") + `.includes('已保存为量 ${symbol}')`, `${symbol} kept`, 10000);
        }
        await driver.value("(document.getElementById('formula').scrollIntoView(), document.getElementById('formula').focus(), true)");
        await driver.type("V = pi*d^2*h/4");
        await lab_fields(driver, [["formula-unit", "mm³"]]);
        await wait_for(driver, shown("monte-carlo"), "the Monte Carlo method offered under the GUM's result", 10000);
        await driver.value("(document.getElementById('mc-seed').value = '936', true)");
        const mc_lines = "[...document.querySelectorAll('#mc-lines li span')].map((s) => s.textContent).join('\\n')";
        const run = async () => {
            await driver.value("(document.getElementById('mc-lines').replaceChildren(), true)");
            await driver.value("document.querySelector('#monte-carlo button').click()");
            await wait_for(driver, `${mc_lines} !== ''`, "the Monte Carlo method's lines", 60000)
                .catch(async (error) => fail(`${error.message}\nsaid: ${await driver.value(
                    "document.querySelector('#monte-carlo p').textContent")}`));
            return driver.value(mc_lines);
        };
        const first = await run();
        // (In the unit typed for the formula: the values in mm³, not m³.)
        for (const wanted of [/^蒙特卡洛法：V = \d+ mm³，u\(V\) = \d+(\.\d+)? mm³$/m,
                              /^95% 包含区间（概率对称）：\[\d+, \d+\] mm³$/m,
                              /^95% 最短包含区间：\[\d+, \d+\] mm³$/m, /^抽样次数 M = \d+（种子 936）/m,
                              /^GUM 的结果：\[\d+, \d+\] mm³（k = [\d.]+）；d_low = .*GUM 的结果(未)?通过验证/m]) {
            if (!wanted.test(first)) {
                fail(`the Monte Carlo method's lines have no ${wanted}:\n${first}`);
            }
        }
        if (!(await driver.value("document.querySelector('#mc-picture svg rect.mc-bar') !== null && " +
                                 "document.querySelector('#mc-picture svg desc').textContent !== '' && " +
                                 "[...document.querySelectorAll('#mc-picture button')].map((b) => b.textContent).join() === " +
                                 "'保存图片（PNG）,保存图片（SVG）'"))) {
            fail("no histogram of the Monte Carlo method's values, described, to be saved");
        }
        // The same seed, the same lines.
        const again = await run();
        if (again !== first) {
            fail(`the same seed, other lines:\n${first}\n${again}`);
        }
        // A seed of 2⁵³ typed in a Chinese keyboard's full-width digits: read
        // as ASCII, and taken (the draws' engine takes any to 2⁶⁴ − 1).
        await driver.value("(document.getElementById('mc-seed').value = '', document.getElementById('mc-seed').focus(), true)");
        await driver.type("９００７１９９２５４７４０９９２");
        await wait_for(driver, "document.getElementById('mc-seed').value === '9007199254740992'",
                       "a full-width seed read as ASCII", 5000);
        if (!(await run()).includes("（种子 9007199254740992）")) {
            fail(`the seed 2⁵³: ${await driver.value("document.querySelector('#monte-carlo p').textContent")}`);
        }
    }],

    ["the report does not leave the page whole", async (driver) => {
        if (!(await driver.value(text_of("intro"))).includes("间接测量") ||
            (await driver.value("document.getElementById('lab-symbol').placeholder")) === "" ||
            !(await driver.value(text_of("download"))).includes("GBK")) {
            fail("the start screen does not say what follows the dialogue, or the symbol has no placeholder");
        }
        await typed_run(driver, ["20.020", "20.04", "20.00"]);
        // The run under the dialogue, before it has a symbol.
        await lab_fields(driver, [["lab-limit", "0.02"], ["lab-unit", "mm"]]);
        await lab_line(driver, "line === '测量结果 x = (20.020 ± 0.016) mm'", "the run's result");
        const unnamed = await driver.value("typea.report()");
        if (!unnamed.text.includes("这次测量（未命名）（单位 mm）\n测量值（3 个，按输入）：20.020  20.04  20.00\n") ||
            !unnamed.csv.includes("\r\n,mm,0.02,1,20.020\r\n")) {
            fail(`the report of a run without a symbol:\n${unnamed.text}\n${unnamed.csv}`);
        }
        await lab_fields(driver, [["lab-symbol", "d"]]);
        await wait_for(driver, text_of("lab-symbol-note") + ".includes('已保存为量 d')", "d kept", 10000);
        await driver.click("#formula");
        await driver.type("A = pi*d^2/4");
        await wait_for(driver, "document.querySelectorAll('#budget tr').length === 2", "the budget", 10000);
        const report = await driver.value("typea.report()");
        for (const wanted of ["测量值（3 个，按输入）：20.020  20.04  20.00", "仪器允差 Δ仪 = 0.02 mm",
                              "测量结果 d = (20.020 ± 0.016) mm", "公式：A = pi*d^2/4", "不确定度分量表："]) {
            if (!report.text.includes(wanted)) {
                fail(`the report's text has no "${wanted}":\n${report.text}`);
            }
        }
        if (!report.csv.startsWith("\ufeff量,单位,仪器允差,序号,测量值（按输入）\r\nd,mm,0.02,1,20.020\r\n") ||
            !report.csv.includes("\r\n公式,单位\r\nA = pi*d^2/4,\r\n")) {
            fail(`the report's CSV:\n${report.csv}`);
        }
        // The last finished run and its panel come back after a reload.
        await driver.reload();
        await wait_for(driver, `${state} === 'ended' && ${field_value("lab-limit")} === '0.02' && ${field_value("lab-symbol")} === 'd'`,
                       "the last run and its settings back after a reload");
        await lab_line(driver, "line === '测量结果 d = (20.020 ± 0.016) mm'", "its panel back after a reload");
    }],
];

// The flows (or those whose names begin with one of only), each from a
// page with nothing kept; returns what was checked.
export async function student_flows(driver, only = null) {
    const chosen = flows.filter(([trap]) => only === null || only.some((name) => trap.startsWith(name)));
    for (const [trap, flow] of chosen) {
        await fresh(driver);
        try {
            await flow(driver);
        } catch (error) {
            fail(`${trap}: ${error.message}`);
        }
        await no_faults(driver);
    }
    await fresh(driver);
    return `${chosen.length} student flows`;
}
