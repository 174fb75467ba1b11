// The Monte Carlo method in a thread of its own (a classic worker, beside
// the page): the lab's script, whose module draws, and each block of draws
// told to the page as it is done, so that the page never waits on a draw
// and can stop one (by ending the worker). Each message is one run's
// arguments ({formula, quantities, seed}); the answers: {progress: trials},
// then {answer} (a plain object) or {failed}.
"use strict";
importScripts("typea-lab.js");
const lab = self.typea_lab_module;
let run = null;
self.onmessage = async (event) => {
    try {
        run ??= await lab.open_for_worker((trials) => self.postMessage({progress: trials}));
        self.postMessage({answer: run(event.data)});
    } catch (error) {
        self.postMessage({failed: String(error)});
    }
};
