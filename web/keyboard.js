// What a Chinese keyboard types, read as the ASCII it stands for: an input
// method in its Chinese mode types 。 for the full stop and the ideographic
// space, in full-width mode the full-width digits and signs. The page maps
// these, and only these, as they are typed or pasted into its fields for
// numbers (the dialogue's line, 仪器允差, 公式), so that each field shows
// what the program will get; everything else reaches the program as typed.
// A field may map more of its own (the formula: the full-width parentheses,
// equals sign and comma). The console program is left as its grammar says.
const half_width = new Map([
    ..."０１２３４５６７８９".split("").map((c, i) => [c, String(i)]),
    ["＋", "+"], ["－", "-"], ["．", "."], ["ｅ", "e"], ["Ｅ", "E"], ["−", "-"], ["。", "."], ["\u3000", " "],
]);
const mapped = /[０-９＋－．ｅＥ−。\u3000]/g;

// The text with those characters mapped, and those of `more` (a Map of one
// character to one, a field's own) as well.
export function to_half_width(text, more = null) {
    const half = text.replace(mapped, (c) => half_width.get(c));
    return more === null ? half : Array.from(half, (c) => more.get(c) ?? c).join("");
}

// Maps a field's text as it is typed or pasted (not while an input method
// composes: once it has committed), the cursor where it was; on_mapped() the
// first time a character was; `more`, the field's own characters to map.
export function map_field(field, on_mapped, more = null) {
    const map = (event) => {
        if (event.isComposing) {
            return;
        }
        const text = field.value;
        const half = to_half_width(text, more);
        if (half !== text) {
            // (Each character maps to one: the cursor stays where it was.)
            const [start, end] = [field.selectionStart, field.selectionEnd];
            field.value = half;
            field.setSelectionRange(start, end);
            on_mapped();
        }
    };
    field.addEventListener("input", map);
    field.addEventListener("compositionend", map);
}
