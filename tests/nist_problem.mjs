// One of NIST's StRD nonlinear least-squares problems read from its file as
// NIST publishes it (tests/nist/*.dat), as nist_problem.h reads it for the
// native suites: the model in the lab's formula grammar (** as ^, [ ] as
// ( ), arctan as atan, the "+ e" dropped), the parameters' symbols, their
// two starting points as written, the certified values and standard
// deviations, and the data's texts (x and y as the file writes them).
// For web_model_fit.mjs and bench/model_fit.mjs.
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";

export const nist_folder = path.join(path.dirname(fileURLToPath(import.meta.url)), "nist");

export function nist_problem_of(text) {
    const p = {model: "", symbols: [], start: [[], []], certified: [], certified_sd: [], x: [], y: []};
    let model = false;
    let data = false;
    for (const line of text.split(/\r?\n/)) {
        const words = line.trim().split(/\s+/).filter((w) => w !== "");
        const first = words[0] ?? "";
        if (data) {
            if (words.length >= 2) {
                p.y.push(words[0]);
                p.x.push(words[1]);
            }
            continue;
        }
        if (first === "Model:") {
            model = true;
            continue;
        }
        if (model) {
            // (The model is the line "y = …" and those after it, up to a
            // blank line: a constant's value may come before it.)
            if (p.model === "" && (!first.startsWith("y") || !line.includes("="))) {
                continue;
            }
            if (line.trim() === "") {
                model = false;
                continue;
            }
            p.model += line.trimStart();
            continue;
        }
        if (/^b[0-9]+$/.test(first) && words[1] === "=" && words.length >= 6) {
            p.symbols.push(first);
            p.start[0].push(words[2]);
            p.start[1].push(words[3]);
            p.certified.push(Number(words[4]));
            p.certified_sd.push(Number(words[5]));
            continue;
        }
        if (first === "Data:" && words[1] === "y" && words[2] === "x") {
            data = true;
        }
    }
    p.model = p.model.trimEnd().replace(/\+\s*e$/, "").trimEnd().replaceAll("**", "^").replaceAll("[", "(")
        .replaceAll("]", ")").replaceAll("arctan", "atan");
    return p;
}

// The problem named (its file's name without .dat).
export function nist_problem(name) {
    return nist_problem_of(fs.readFileSync(path.join(nist_folder, `${name}.dat`), "utf8"));
}

// Every problem's name.
export function nist_names() {
    return fs.readdirSync(nist_folder).filter((f) => f.endsWith(".dat")).map((f) => f.slice(0, -4)).sort();
}

// The fit's arguments as a student types them: 数据 x y a line, 拟合公式 the
// model, 初值 "b1 = …, b2 = …" from start (0 or 1).
export function nist_arguments(p, start) {
    return {data: p.x.map((x, i) => `${x} ${p.y[i]}`).join("\n"), model: "formula", degree: 0, formula: p.model,
            starts: p.symbols.map((s, k) => `${s} = ${p.start[start][k]}`).join(", "), weights: "none",
            round_up: false, k: "standard"};
}
