// The lab's part of the page, its second script (typea-lab.js), which the
// page loads once the dialogue's first prompt is drawn: the lab's module
// (its bytes in base64, the module typea-lab-module that the build makes)
// with its functions (lab.js, by the contract the build writes), and what
// shows under a run's results: the picture of the series (picture.js), the
// lab report's panel (lab_panel.js), the named quantities (quantities.js)
// paired readings and their line (fit_panel.js), indirect measurement
// (indirect_panel.js), and the report out of the
// page (report.js). The script hands them to
// the page through its one global, typea_lab_module (lab_load.js takes it).
import * as contract from "typea-contract";
import module_text from "typea-lab-module";
import { create as create_fit } from "./fit_panel.js";
import { create as create_indirect } from "./indirect_panel.js";
import { open_lab, plain_answer } from "./lab_module.js";
import { create as create_lab } from "./lab_panel.js";
import { module_bytes } from "../shared/module_bytes.js";
import { create as create_picture } from "./picture.js";
import { open as open_quantities } from "./quantities.js";
import { create as create_report } from "./report.js";

// A promise of the lab's functions, from its module.
export function open() {
    return open_lab(WebAssembly.compile(module_bytes(module_text)), contract);
}

// For the Monte Carlo method's worker (typea-worker.js): a promise of
// run(arguments), the lab's monte_carlo, its answer a plain object;
// progress(trials) hears of each block of draws.
export async function open_for_worker(progress) {
    const functions = await open_lab(WebAssembly.compile(module_bytes(module_text)), contract, progress);
    return (values) => plain_answer(contract, "monte_carlo", functions.monte_carlo(values));
}

export { create_fit, create_indirect, create_lab, create_picture, create_report, open_quantities };
