// The dialogue's log: what the program writes, and the echo of each line it
// reads, as text in the page. Bytes are collected as they come and decoded
// in one piece whenever the program waits (show); complete lines go into
// blocks of up to block_lines lines, each laid out only when it is near the
// screen (content-visibility), so that a long series costs the browser no
// more than the lines in view; then the unfinished last line, with the
// field being typed behind it. What the log shows of a text is decided
// apart from the page (shown_text, block_pieces), so that Node holds it.
const block_lines = 1000;

// log: the dialogue's element; field: the line being typed, at its end.
export function create(document, log, field) {
    // The log, a plain record that the calls below take: its element and
    // the field; the text node of the unfinished last line; the last block
    // of lines and how many it holds; the UTF-8 put since the log last
    // showed (output, its first output_length bytes) and its decoder; and
    // where the run begun last began (mark).
    const l = {document, log, field, unfinished: document.createTextNode(""), last_block: null, last_block_lines: 0,
               output: new Uint8Array(1 << 16), output_length: 0, decoder: new TextDecoder(),
               mark: {block: null, length: 0, lines: 0, unfinished: ""}};
    log.insertBefore(l.unfinished, field);
    return {
        // Bytes for the log (the program's UTF-8, or an echo).
        put: (bytes) => put(l, bytes),

        // What was put so far, into the log (and returned, as text); the
        // field is named by the prompt it answers.
        show: () => show(l),

        // A run's output starts a character afresh, after an empty line
        // when there is a run before it; when the run has ended, the
        // line behind the exit prompt is ended.
        begin_run: () => begin_run(l),

        // The run begun last goes from the log (it is run again).
        drop_run: () => drop_run(l),

        end_line: () => end_line(l),
    };
}

// What the log shows once text is added behind its unfinished line:
// {lines, unfinished, label}, the complete lines to add ("" for none), the
// unfinished line after them and the field's name from it (null: it keeps
// the one it has).
export function shown_text(unfinished, added) {
    const text = unfinished + added;
    const cut = text.lastIndexOf("\n") + 1;
    const line = text.slice(cut).trim();
    return {lines: text.slice(0, cut), unfinished: text.slice(cut), label: line === "" ? null : line};
}

// Complete lines (text, ending with a line end) laid into blocks of
// per_block lines behind a last block of last_lines lines (null: there is
// none): the pieces in order, {fresh, text, lines}, each added to the last
// block, or to a new one (fresh), which then holds lines lines.
export function block_pieces(text, last_lines, per_block) {
    const pieces = [];
    let lines = last_lines;
    let from = 0;
    while (from < text.length) {
        const fresh = lines === null || lines === per_block;
        if (fresh) {
            lines = 0;
        }
        let to = from;
        while (to < text.length && lines < per_block) {
            to = text.indexOf("\n", to) + 1;
            ++lines;
        }
        pieces.push({fresh, text: text.slice(from, to), lines});
        from = to;
    }
    return pieces;
}

function put(l, bytes) {
    if (l.output_length + bytes.length > l.output.length) {
        const larger = new Uint8Array(Math.max(2 * l.output.length, l.output_length + bytes.length));
        larger.set(l.output.subarray(0, l.output_length));
        l.output = larger;
    }
    l.output.set(bytes, l.output_length);
    l.output_length += bytes.length;
}

function show(l) {
    if (l.output_length === 0) {
        return "";
    }
    const added = l.decoder.decode(l.output.subarray(0, l.output_length), {stream: true});
    l.output_length = 0;
    const shown = shown_text(l.unfinished.data, added);
    if (shown.lines !== "") {
        add_lines(l, shown.lines);
    }
    l.unfinished.data = shown.unfinished;
    if (shown.label !== null) {
        l.field.setAttribute("aria-label", shown.label);
    }
    return added;
}

function add_lines(l, text) {
    for (const piece of block_pieces(text, l.last_block === null ? null : l.last_block_lines, block_lines)) {
        if (piece.fresh) {
            l.last_block = l.document.createElement("div");
            l.last_block.className = "lines";
            l.last_block.appendChild(l.document.createTextNode(""));
            l.log.insertBefore(l.last_block, l.unfinished);
        }
        l.last_block_lines = piece.lines;
        l.last_block.firstChild.appendData(piece.text);
        size_block(l);
    }
}

// The last block's size, for as long as it is not laid out.
function size_block(l) {
    l.last_block.style.containIntrinsicBlockSize = `auto ${1.5 * l.last_block_lines}em`;
}

function begin_run(l) {
    l.mark = {block: l.last_block, length: l.last_block?.firstChild.length ?? 0, lines: l.last_block_lines,
              unfinished: l.unfinished.data};
    if (l.last_block !== null || l.unfinished.data !== "") {
        end_line(l);
    }
    l.decoder = new TextDecoder();
}

function drop_run(l) {
    const {mark, unfinished} = l;
    while (unfinished.previousSibling !== null && unfinished.previousSibling !== mark.block) {
        unfinished.previousSibling.remove();
    }
    mark.block?.firstChild.deleteData(mark.length, mark.block.firstChild.length - mark.length);
    l.last_block = mark.block;
    l.last_block_lines = mark.lines;
    if (l.last_block !== null) {
        size_block(l);
    }
    unfinished.data = mark.unfinished;
    l.output_length = 0;
}

function end_line(l) {
    put(l, new Uint8Array([0x0a]));
    show(l);
}
