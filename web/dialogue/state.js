// The page's state, one at a time, in body's data-state (which the style and
// the tests read), and the only place it changes:
//   loading  the page starts
//   offer    the runs of closed tabs are offered to go on with (kept_runs.js)
//   busy     the program runs
//   line     it waits for a line (line.js)
//   key      it waits for one key after its exit prompt (line.js); a value
//            taken back runs the program again (busy)
//   ended    the run has ended: its results are shown, 新的测量 starts another
//   refused  this browser cannot run the program
// A change that the page never makes is a fault of the page's own.
const next_states = {
    loading: ["offer", "busy", "refused"],
    offer: ["busy"],
    busy: ["line", "key", "ended"],
    line: ["busy", "key", "ended"],
    key: ["ended", "busy"],
    ended: ["busy"],
    refused: [],
};

export function create(body) {
    let current = "loading";
    body.dataset.state = current;
    return {
        now: () => current,
        set(next) {
            if (next !== current && !next_states[current].includes(next)) {
                throw new Error(`the page's state went from ${current} to ${next}`);
            }
            current = next;
            body.dataset.state = next;
        },
        // Lines typed reach the program while it runs or waits for one (as
        // it starts, they wait for it).
        takes_lines: () => current === "line" || current === "busy",
    };
}
