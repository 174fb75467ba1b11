// The dialogue's module (its bytes in base64, the module typea-module that
// the build makes), compiled as soon as the page's script runs: page.js
// imports this module first, so the compiling goes on while the rest of the
// page is set up. null where this browser has no WebAssembly.
import module_text from "typea-module";
import { module_bytes } from "../shared/module_bytes.js";
import { program } from "./wasi_run.js";

export const dialogue = (() => {
    try {
        return program(module_bytes(module_text));
    } catch {
        return null;
    }
})();
