// The dialogue's log: what the program writes, and the echo of each line it
// reads, as text in the page. Bytes are collected as they come and decoded
// in one piece whenever the program waits (show); complete lines go into
// blocks of up to block_lines lines, each laid out only when it is near the
// screen (content-visibility), so that a long series costs the browser no
// more than the lines in view; then the unfinished last line, with the
// field being typed behind it.
const block_lines = 1000;

// log: the dialogue's element; field: the line being typed, at its end.
export function create(document, log, field) {
    const unfinished = document.createTextNode("");
    log.insertBefore(unfinished, field);
    let last_block = null;
    let last_block_lines = 0;
    let output = new Uint8Array(1 << 16); // UTF-8 since the log last got it
    let output_length = 0;
    let decoder = new TextDecoder();
    let mark = {block: null, length: 0, lines: 0, unfinished: ""}; // where the run begun last began

    function add_lines(text) {
        let from = 0;
        while (from < text.length) {
            if (last_block === null || last_block_lines === block_lines) {
                last_block = document.createElement("div");
                last_block.className = "lines";
                last_block.appendChild(document.createTextNode(""));
                log.insertBefore(last_block, unfinished);
                last_block_lines = 0;
            }
            let to = from;
            while (to < text.length && last_block_lines < block_lines) {
                to = text.indexOf("\n", to) + 1;
                ++last_block_lines;
            }
            last_block.firstChild.appendData(text.slice(from, to));
            last_block.style.containIntrinsicBlockSize = `auto ${1.5 * last_block_lines}em`;
            from = to;
        }
    }

    return {
        // Bytes for the log (the program's UTF-8, or an echo).
        put(bytes) {
            if (output_length + bytes.length > output.length) {
                const larger = new Uint8Array(Math.max(2 * output.length, output_length + bytes.length));
                larger.set(output.subarray(0, output_length));
                output = larger;
            }
            output.set(bytes, output_length);
            output_length += bytes.length;
        },

        // What was put so far, into the log (and returned, as text); the
        // field is named by the prompt it answers.
        show() {
            if (output_length === 0) {
                return "";
            }
            const added = decoder.decode(output.subarray(0, output_length), {stream: true});
            const text = unfinished.data + added;
            output_length = 0;
            const cut = text.lastIndexOf("\n") + 1;
            if (cut > 0) {
                add_lines(text.slice(0, cut));
            }
            unfinished.data = text.slice(cut);
            const line = unfinished.data.trim();
            if (line !== "") {
                field.setAttribute("aria-label", line);
            }
            return added;
        },

        // A run's output starts a character afresh, after an empty line
        // when there is a run before it; when the run has ended, the
        // line behind the exit prompt is ended.
        begin_run() {
            mark = {block: last_block, length: last_block?.firstChild.length ?? 0, lines: last_block_lines,
                    unfinished: unfinished.data};
            if (last_block !== null || unfinished.data !== "") {
                this.end_line();
            }
            decoder = new TextDecoder();
        },

        // The run begun last goes from the log (it is run again).
        drop_run() {
            while (unfinished.previousSibling !== null && unfinished.previousSibling !== mark.block) {
                unfinished.previousSibling.remove();
            }
            mark.block?.firstChild.deleteData(mark.length, mark.block.firstChild.length - mark.length);
            last_block = mark.block;
            last_block_lines = mark.lines;
            if (last_block !== null) {
                last_block.style.containIntrinsicBlockSize = `auto ${1.5 * last_block_lines}em`;
            }
            unfinished.data = mark.unfinished;
            output_length = 0;
        },

        end_line() {
            this.put(new Uint8Array([0x0a]));
            this.show();
        },
    };
}

