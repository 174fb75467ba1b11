#!/usr/bin/env -S node --no-warnings
// The fit by model on NIST's nonlinear problems in the lab's module under
// Node (the engine of Chromium's page, V8), as the page calls it: the
// texts a student types (数据, 拟合公式, 初值 from each start) to the
// answer's lines, each problem from each start the best of some runs.
// Target: each within 0.2 s in the page's module on this machine.
//
//   bench/model_fit.mjs MODULE.wasm [--runs N] [--json]   (the dialogue's module; the lab's is beside it)
import { lab_or_skip } from "../tests/web_common.mjs";
import { nist_arguments, nist_names, nist_problem } from "../tests/nist_problem.mjs";

const module_file = process.argv.slice(2).find((a) => !a.startsWith("--"));
const at = process.argv.indexOf("--runs");
const runs = at > 0 ? Number(process.argv[at + 1]) : 7;
const {lab} = await lab_or_skip(module_file);

const rows = [];
for (const name of nist_names()) {
    const problem = nist_problem(name);
    for (const start of [0, 1]) {
        const given = nist_arguments(problem, start);
        let best = Infinity;
        let answer = null;
        for (let run = 0; run < runs; ++run) {
            const begin = performance.now();
            answer = lab.model_fit(given);
            const lines = answer.parameters.map((row) => row.line);  // (what the panel shows)
            best = Math.min(best, (performance.now() - begin) / 1000);
            if (lines.length !== answer.p) {
                throw new Error(`${name}: ${answer.fault}`);
            }
        }
        rows.push({problem: name, start: start + 1, seconds: best, evaluations: answer.evaluations,
                   points: answer.n, fault: answer.fault});
    }
}
rows.sort((a, b) => b.seconds - a.seconds);
if (process.argv.includes("--json")) {
    console.log(JSON.stringify({runs, rows}));
} else {
    for (const r of rows) {
        console.log(`${r.problem.padEnd(9)} start ${r.start}  ${(r.seconds * 1000).toFixed(1).padStart(7)} ms  ` +
                    `${String(r.evaluations).padStart(4)} evaluations of ${r.points} points${r.fault ? `  ${r.fault}` : ""}`);
    }
    const over = rows.filter((r) => r.seconds > 0.2);
    console.log(`${rows.length} fits, the best of ${runs} runs each; ${over.length} over 0.2 s`);
}
