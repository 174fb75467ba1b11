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
    // The end of what the program wrote, as text: enough for a prompt.
    let decoder = new TextDecoder();
    let tail = "";
    let now = null;
    return {
        // The program's bytes, as it writes them.
        wrote(bytes) {
            tail = (tail + decoder.decode(bytes, {stream: true})).slice(-64);
            let found = null;
            for (const match of tail.matchAll(prompt)) {
                found = match[0];
            }
            if (found !== null) {
                now = found === texts.count_prompt
                      ? {kind: "count", k: 0}
                      : {kind: "value", k: Number(found.slice(texts.value_prompt_head.length, -texts.value_prompt_tail.length))};
                tail = "";
            }
        },

        // The prompt written last: {kind: "count" or "value", k}, or null.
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
            decoder = new TextDecoder();
            tail = "";
            now = null;
        },
    };
}
