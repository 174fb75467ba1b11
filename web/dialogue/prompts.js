// Whether the program asked again for what it asked last: the same prompt
// written twice in a row (the count's, or value k's), as it does after a
// line that is not a number (abc, 9,81). The page says why under the
// dialogue; the program's bytes and the transcript stay as they are.
// And which prompt the program wrote last (the count's, or value k's), as
// it reads each line: the prompt that line answers.
// texts: the program's prompts, from the lab's contract (count_prompt,
// value_prompt_head and value_prompt_tail, the value's number between).
// No page here: Node holds it whole.
const literal = (text) => text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
const encoder = new TextEncoder();

export function create(texts) {
    // The prompts, a plain record that the calls below take: the prompts
    // as a pattern of the dialogue's text, the last one found there (last)
    // and whether it came twice in a row (again); the prompts' UTF-8 bytes
    // (count, head, tail), and the last bytes the program wrote (kept,
    // its first kept_length): a prompt is known by the bytes it ends with,
    // without decoding them (a pasted column of 10^5 values makes as many
    // writes); the prompt written last (now: -1 none, 0 the count's, k
    // value k's).
    const p = {
        pattern: new RegExp(`${literal(texts.count_prompt)}|${literal(texts.value_prompt_head)}\\d+` +
                            `${literal(texts.value_prompt_tail)}`, "g"),
        last: null, again: false,
        count: encoder.encode(texts.count_prompt), head: encoder.encode(texts.value_prompt_head),
        tail: encoder.encode(texts.value_prompt_tail),
        kept: new Uint8Array(128), kept_length: 0, now: -1,
    };
    return {
        // The program's bytes, as it writes them.
        wrote(bytes) {
            p.kept_length = kept_end(p.kept, p.kept_length, bytes);
            p.now = prompt_at(p.kept, p.kept_length, p) ?? p.now;
        },

        // The prompt written last: -1 none, 0 the count's, k > 0 value k's.
        now: () => p.now,

        // The dialogue's text as it comes (the program's output with the
        // lines it read).
        saw: (text) => saw(p, text),

        // Whether a prompt came back since the last time this was asked.
        asked_again() {
            const asked = p.again;
            p.again = false;
            return asked;
        },

        // A run begins.
        reset() {
            p.last = null;
            p.again = false;
            p.kept_length = 0;
            p.now = -1;
        },
    };
}

// The last bytes written, bytes behind the first length of kept: kept
// holds as many of them as it can, from its start; their length.
export function kept_end(kept, length, bytes) {
    const take = bytes.subarray(Math.max(0, bytes.length - kept.length));
    const keep = Math.min(length, kept.length - take.length);
    kept.copyWithin(0, length - keep, length);
    kept.set(take, keep);
    return keep + take.length;
}

// The prompt that the first end bytes of kept end with: 0 the count's, k
// value k's (the digits between the head and the tail), or null for none.
// prompt: the prompts' bytes, {count, head, tail}.
export function prompt_at(kept, end, prompt) {
    if (ends_with(kept, end, prompt.count)) {
        return 0;
    }
    if (!ends_with(kept, end, prompt.tail)) {
        return null;
    }
    let at = end - prompt.tail.length;
    let k = 0;
    let scale = 1;
    while (at > 0 && kept[at - 1] >= 0x30 && kept[at - 1] <= 0x39) {
        k += (kept[--at] - 0x30) * scale;
        scale *= 10;
    }
    return scale > 1 && ends_with(kept, at, prompt.head) ? k : null;
}

function ends_with(kept, end, bytes) {
    return end >= bytes.length && bytes.every((byte, i) => kept[end - bytes.length + i] === byte);
}

// (The last prompt against the one before it: a run fed again shows many
// at once.)
function saw(p, text) {
    for (const [found] of text.matchAll(p.pattern)) {
        p.again = found === p.last;
        p.last = found;
    }
}
