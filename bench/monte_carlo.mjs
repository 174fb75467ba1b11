#!/usr/bin/env -S node --no-warnings
// The Monte Carlo method's speed: 10^6 draws of a three-quantity formula (a
// cylinder's density ρ = 4m/(πd²h): d and h of five readings each with
// their limits' rectangulars, m measured once), in the lab's module under
// Node (the engine of Chromium's page, V8) and in the same program built
// natively, in alternating runs; medians. Target: at most 1 s in the page's
// module on this machine.
//
//   bench/monte_carlo.mjs MODULE.wasm MONTE_CARLO_CLI [--runs N] [--json]
import { spawnSync } from "node:child_process";
import { lab_or_skip } from "../tests/web_common.mjs";

const [module_file, cli] = process.argv.slice(2).filter((a) => !a.startsWith("--"));
const at = process.argv.indexOf("--runs");
const runs = at > 0 ? Number(process.argv[at + 1]) : 5;
const {lab} = await lab_or_skip(module_file);
const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];

const quantity = (symbol, mean, u, u_a, count, limit) => ({
    symbol, mean, u, u_a, count, freedom: NaN, partner: "", covariance: 0, limit, fit_x_mean: NaN, fit_u_y_mean: NaN, unit: "",
    fit_group: "", fit_index: 0, fit_covariances: []});
const quantities = [quantity("d", 20.022, 0.01332, 0.006633, 5, "0.02"), quantity("h", 50.12, 0.01633, 0.011547, 5, "0.02"),
                    quantity("m", 123.45, 0.005774, NaN, 1, "0.01")];
const formula = "ρ = 4*m/(pi*d^2*h)";
const trials = 1_000_000;
const input = [`case ${formula}`, "seed 1", `least ${trials}`,
               ...quantities.map((q) => `q ${q.symbol} ${q.mean} ${q.u} ${q.u_a} ${q.count} NaN - 0 ${q.limit}`), "end"]
    .join("\n") + "\n";

const module_times = [];
const native_times = [];
let drawn = 0n;
for (let run = 0; run < runs; ++run) {
    for (const which of run % 2 === 0 ? ["module", "native"] : ["native", "module"]) {
        const start = performance.now();
        if (which === "module") {
            drawn = lab.monte_carlo({formula, quantities, seed: 1 + run, least: trials, blocks: 0, resume: false, unit: ""}).trials;
            module_times.push((performance.now() - start) / 1000);
        } else {
            spawnSync(cli, [], {input});
            native_times.push((performance.now() - start) / 1000);
        }
    }
}
const result = {trials: Number(drawn), module: median(module_times), native: median(native_times), runs};
if (process.argv.includes("--json")) {
    console.log(JSON.stringify(result));
} else {
    console.log(`${result.trials} draws of ${formula}: the page's module ${result.module.toFixed(3)} s, ` +
                `natively ${result.native.toFixed(3)} s (medians of ${runs})`);
}
