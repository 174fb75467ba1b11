// Whether the program asked again for what it asked last: the same prompt
// written twice in a row (the count's, or value k's), as it does after a
// line that is not a number (abc, 9,81). The page says why under the
// dialogue; the program's bytes and the transcript stay as they are.
// texts: the program's prompts, from the lab's contract (count_prompt,
// value_prompt_head and value_prompt_tail, the value's number between).
const literal = (text) => text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");

export function create(texts) {
    const prompt = new RegExp(`${literal(texts.count_prompt)}|${literal(texts.value_prompt_head)}\\d+` +
                              `${literal(texts.value_prompt_tail)}`, "g");
    let last = null;
    let again = false;
    return {
        // The dialogue's text as it comes (the program's output with the
        // lines it read).
        saw(text) {
            for (const [found] of text.matchAll(prompt)) {
                again ||= found === last;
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
        },
    };
}
