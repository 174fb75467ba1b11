// Whether the program asked again for what it asked last: the same prompt
// written twice in a row (the count's, or value k's), as it does after a
// line that is not a number (abc, 9,81). The page says why under the
// dialogue; the program's bytes and the transcript stay as they are.
// And which prompt the program wrote last (the count's, or value k's), as
// it reads each line: the prompt that line answers.
// texts: the program's prompts, from the lab's contract (count_prompt,
// value_prompt_head and value_prompt_tail, the value's number between).
const literal = (text) => text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");

export function create(texts) {
    const prompt = new RegExp(`${literal(texts.count_prompt)}|${literal(texts.value_prompt_head)}\\d+` +
                              `${literal(texts.value_prompt_tail)}`, "g");
    let last = null;
    let again = false;
    // The prompts' UTF-8 bytes, and the last bytes the program wrote: a
    // prompt is known by the bytes it ends with, without decoding them (a
    // pasted column of 10^5 values makes as many writes).
    const encoder = new TextEncoder();
    const count_bytes = encoder.encode(texts.count_prompt);
    const head_bytes = encoder.encode(texts.value_prompt_head);
    const tail_bytes = encoder.encode(texts.value_prompt_tail);
    const kept = new Uint8Array(128);
    let kept_length = 0;
    let now = -1; // the prompt written last: -1 none, 0 the count's, k value k's
    const ends_with = (end, bytes) => end >= bytes.length &&
                                      bytes.every((byte, i) => kept[end - bytes.length + i] === byte);
    return {
        // The program's bytes, as it writes them.
        wrote(bytes) {
            const take = bytes.subarray(Math.max(0, bytes.length - kept.length));
            const keep = Math.min(kept_length, kept.length - take.length);
            kept.copyWithin(0, kept_length - keep, kept_length);
            kept.set(take, keep);
            kept_length = keep + take.length;
            if (ends_with(kept_length, count_bytes)) {
                now = 0;
            } else if (ends_with(kept_length, tail_bytes)) {
                // value k's: the digits between the head and the tail.
                let at = kept_length - tail_bytes.length;
                let k = 0;
                let scale = 1;
                while (at > 0 && kept[at - 1] >= 0x30 && kept[at - 1] <= 0x39) {
                    k += (kept[--at] - 0x30) * scale;
                    scale *= 10;
                }
                if (scale > 1 && ends_with(at, head_bytes)) {
                    now = k;
                }
            }
        },

        // The prompt written last: -1 none, 0 the count's, k > 0 value k's.
        now: () => now,


        // The dialogue's text as it comes (the program's output with the
        // lines it read).
        saw(text) {
            // (The last prompt against the one before it: a run fed again
            // shows many at once.)
            for (const [found] of text.matchAll(prompt)) {
                again = found === last;
                last = found;
            }
        },

        // Whether a prompt came back since the last time this was asked.
        asked_again() {
            const asked = again;
            again = false;
            return asked;
        },

        // A run begins.
        reset() {
            last = null;
            again = false;
            kept_length = 0;
            now = -1;
        },
    };
}
