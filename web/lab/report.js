// The report out of the page (导出报告): every named quantity with its
// values as typed, Δ仪, unit and the lab panel's lines (a fitted line's
// slope and intercept with where they come from); the run under the
// dialogue when it is not one of them; the paired readings as typed with
// their fit's lines; the formula, its result's lines and the budget of
// indirect measurement. As a UTF-8 text file, to read and to
// paste into a report, and as a CSV, for a spreadsheet (with a byte order
// mark, by which spreadsheets know it is UTF-8). Every figure is one the
// page shows: the report writes no number of its own. What was typed is
// written as typed, but for the characters no file should hold
// (download.js's printable); and in the CSV a cell that a spreadsheet would
// take for a formula (=HYPERLINK(…) as a unit) is written as text.
import { printable, save } from "../shared/download.js";

const spans = (root, selector) => Array.from(root.querySelectorAll(`${selector} li > span`), (s) => s.textContent);

// What the report holds, from the page as it stands: {quantities: [{symbol,
// unit, limit, texts, lines, from}], fit: {data, lines} or null, indirect:
// {formula, unit, lines, budget} or null}. run(): the run under the
// dialogue as the lab panel has it ({key, symbol, unit, limit, texts,
// lines}), or null.
// Every text of a report as printable() writes it, the paired readings a
// line each (an array of lines for fit.data).
function printable_report(report) {
    const each = (texts) => texts.map(printable);
    return {
        quantities: report.quantities.map((q) => ({
            symbol: printable(q.symbol), unit: printable(q.unit), limit: printable(q.limit), texts: each(q.texts),
            lines: each(q.lines), from: q.from === null ? null : printable(q.from),
        })),
        fit: report.fit === null ? null : {data: each(report.fit.data.split(/\r\n|\r|\n/)), lines: each(report.fit.lines)},
        indirect: report.indirect === null ? null : {
            formula: printable(report.indirect.formula), unit: printable(report.indirect.unit),
            lines: each(report.indirect.lines), budget: report.indirect.budget.map(each),
        },
    };
}

export function report_of(document, quantities, run) {
    return {quantities: report_quantities(quantities.all(), run()), ...fit_and_indirect(document)};
}

// The report's quantities: those kept (all, as quantities.js keeps them,
// an earlier version's among them), then the run under the dialogue (now,
// or null) when it is not one of them.
export function report_quantities(all, now) {
    const listed = all.map((q) => ({
        symbol: q.symbol, unit: q.unit ?? "", limit: q.limit ?? "",
        texts: Array.isArray(q.texts) ? q.texts : q.values.map(String), lines: Array.isArray(q.lines) ? q.lines : [],
        from: typeof q.from === "string" ? `${q.from}：${q.symbol} = ${q.mean_text}，u = ${q.u_text}` : null,
    }));
    if (now !== null && !all.some((q) => q.key === now.key)) {
        listed.push({...now, symbol: "", from: null});
    }
    return listed;
}

// The paired readings and indirect measurement as the page shows them:
// {fit, indirect}, each null where it shows no result.
function fit_and_indirect(document) {
    const fit_section = document.getElementById("fit");
    const fit_lines = [...spans(fit_section, "#fit-lines"), ...spans(fit_section, "#fit-differences")];
    const fit = fit_section.hidden || fit_lines.length === 0 ? null
        : {data: document.getElementById("fit-data").value.trim(), lines: fit_lines};
    const section = document.getElementById("indirect");
    const formula = document.getElementById("formula").value.trim();
    let indirect = null;
    if (!section.hidden && formula !== "") {
        const table = document.getElementById("budget");
        indirect = {
            formula, unit: document.getElementById("formula-unit").value.trim(),
            lines: [...spans(section, "#indirect-value"), ...spans(section, "#indirect-lines")],
            budget: table.hidden ? [] : Array.from(table.querySelectorAll("tr"),
                                                   (row) => Array.from(row.cells, (cell) => cell.textContent)),
        };
    }
    return {fit, indirect};
}

const name_of = (q) => (q.symbol === "" ? "这次测量（未命名）" : `量 ${q.symbol}`);

export function as_text(typed, when) {
    const report = printable_report(typed);
    const out = [`typea 实验数据与结果（${when}导出）`, ""];
    if (report.quantities.length > 0) {
        out.push("一、直接测量", "");
        for (const q of report.quantities) {
            if (q.from !== null) {
                out.push(`${name_of(q)}（${q.from}${q.unit === "" ? "" : ` ${q.unit}`}）`, "");
                continue;
            }
            out.push(`${name_of(q)}${q.unit === "" ? "" : `（单位 ${q.unit}）`}`,
                     `测量值（${q.texts.length} 个，按输入）：${q.texts.join("  ")}`,
                     // (Δ仪 as the panel's lines say it, when they do.)
                     ...(q.lines.some((line) => line.startsWith("仪器允差")) ? [] : [
                         `仪器允差 Δ仪：${q.limit === "" ? "未填写" : `${q.limit}${q.unit === "" ? "" : ` ${q.unit}`}`}`]),
                     ...q.lines, "");
        }
    }
    const numbers = ["一", "二", "三"];
    let part = report.quantities.length > 0 ? 1 : 0;
    if (report.fit !== null) {
        out.push(`${numbers[part++]}、直线拟合`, "", "数据（x y，按输入）：", ...report.fit.data, "",
                 ...report.fit.lines, "");
    }
    if (report.indirect !== null) {
        const i = report.indirect;
        out.push(`${numbers[part]}、间接测量`, "",
                 `公式：${i.formula}${i.unit === "" ? "" : `（单位 ${i.unit}）`}`, ...i.lines.slice(0, 1));
        if (i.budget.length > 0) {
            out.push("不确定度分量表：", ...i.budget.map((row) => row.join("\t")));
        }
        out.push(...i.lines.slice(1), "");
    }
    if (out.length === 2) {
        out.push("（还没有结果：完成一次测量后再导出。）", "");
    }
    return out.join("\n");
}

// A CSV cell that no spreadsheet evaluates: printable(text), an apostrophe
// in front where a spreadsheet would take it for a formula (its first
// character, white space passed over, = + - @ or their full-width forms;
// a tab or a line end is a space by then) and it is no plain number (-0.5,
// +1e-3 stay numbers); quoted when it holds a comma or a quote.
const number_cell = /^\s*[+-]?(?:[0-9]+(?:\.[0-9]*)?|\.[0-9]+)(?:[eE][+-]?[0-9]+)?\s*$/;
const formula_cell = /^\s*[=+\-@＝＋－＠]/;

export function csv_cell(text) {
    const shown = printable(text);
    const safe = formula_cell.test(shown) && !number_cell.test(shown) ? `'${shown}` : shown;
    return /[",\r\n]/.test(safe) ? `"${safe.replaceAll('"', '""')}"` : safe;
}

export function as_csv(typed) {
    const report = printable_report(typed);
    const rows = [["量", "单位", "仪器允差", "序号", "测量值（按输入）"]];
    for (const q of report.quantities.filter((each) => each.from === null)) {
        q.texts.forEach((text, i) => rows.push([q.symbol, q.unit, q.limit, String(i + 1), text]));
    }
    rows.push([], ["量", "结果"]);
    for (const q of report.quantities) {
        for (const line of q.from === null ? q.lines : [q.from]) {
            rows.push([q.symbol, line]);
        }
    }
    if (report.fit !== null) {
        rows.push([], ["直线拟合：x", "y"], ...report.fit.data.map((line) => line.trim().split(/[\s,]+/)),
                  [], ["直线拟合的结果"], ...report.fit.lines.map((line) => [line]));
    }
    if (report.indirect !== null) {
        const i = report.indirect;
        rows.push([], ["公式", "单位"], [i.formula, i.unit], [], ...i.budget, [], ["间接测量结果"],
                  ...i.lines.map((line) => [line]));
    }
    return "\ufeff" + rows.map((row) => row.map(csv_cell).join(",")).join("\r\n") + "\r\n";
}

// The section's two buttons; run(): as report_of's.
export function create(document, section, quantities, run) {
    const when = () => new Date().toLocaleString("zh-CN", {year: "numeric", month: "2-digit", day: "2-digit",
                                                          hour: "2-digit", minute: "2-digit"});
    const stamp = () => new Date().toISOString().slice(0, 16).replace(/[-:T]/g, "");
    section.querySelector("#report-text").onclick = () => save(
        document, new Blob([as_text(report_of(document, quantities, run), when())], {type: "text/plain;charset=utf-8"}),
        `typea-report-${stamp()}.txt`);
    section.querySelector("#report-csv").onclick = () => save(
        document, new Blob([as_csv(report_of(document, quantities, run))], {type: "text/csv;charset=utf-8"}),
        `typea-report-${stamp()}.csv`);
    return {
        // The report as the two files hold it (the text's date left out).
        texts: () => ({text: as_text(report_of(document, quantities, run), ""),
                       csv: as_csv(report_of(document, quantities, run))}),

        // Shown once the lab's part is in (with nothing to report yet, the
        // text says so).
        update() {
            section.hidden = false;
        },
    };
}
