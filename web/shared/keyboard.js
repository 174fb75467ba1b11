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
// A field of one line that wraps (a textarea marked data-one-line: the
// formula) takes no line end: Enter types none, and one pasted is a space.
export function map_field(field, on_mapped, more = null) {
    const one_line = field.dataset?.oneLine !== undefined;
    if (one_line) {
        field.addEventListener("keydown", (event) => {
            if (event.key === "Enter" && !event.isComposing) {
                event.preventDefault();
            }
        });
    }
    const map = (event) => {
        if (event.isComposing) {
            return;
        }
        const text = field.value;
        const half = to_half_width(one_line ? text.replace(/[\r\n]/g, " ") : text, more);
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

// A symbol as the page compares and keeps it: the micro sign µ (U+00B5,
// which some keyboards type) is the Greek μ (U+03BC), as it is in the lab's
// formulas: one quantity, not two that look alike.
export const one_symbol = (text) => text.replaceAll("\u00b5", "\u03bc");

// A symbol's field: the micro sign typed or pasted shows as μ.
export function map_symbol_field(field) {
    field.addEventListener("input", () => {
        const one = one_symbol(field.value);
        if (one !== field.value) {
            const [start, end] = [field.selectionStart, field.selectionEnd];
            field.value = one;
            field.setSelectionRange(start, end);
        }
    });
}

// Characters that show as nothing, or as a space that is not one: the
// control characters, every space but ASCII's (no-break U+00A0, the
// ideographic U+3000 …), the zero-width ones and the joiners (U+200B–
// U+200D, U+2060), the direction marks, the byte order mark U+FEFF and the
// other default-ignorable code points. A text quoted back with one in it
// looks like nothing, or like a valid number. (The lab's C++ names the same
// list in its faults, src/lab/formula_parse.cpp.)
const invisible = [
    [0x0000, 0x001f], [0x007f, 0x00a0], [0x00ad, 0x00ad], [0x034f, 0x034f], [0x061c, 0x061c], [0x115f, 0x1160],
    [0x1680, 0x1680], [0x17b4, 0x17b5], [0x180b, 0x180f], [0x2000, 0x200f], [0x2028, 0x202f], [0x205f, 0x206f],
    [0x3000, 0x3000], [0x3164, 0x3164], [0xfe00, 0xfe0f], [0xfeff, 0xfeff], [0xffa0, 0xffa0], [0xfff0, 0xfff8],
    [0x1bca0, 0x1bca3], [0x1d173, 0x1d17a], [0xe0000, 0xe0fff],
];

export const is_invisible = (code) => invisible.some(([low, high]) => code >= low && code <= high);

// The invisible characters of text, each once, in order: "U+00A0" ….
export function invisible_in(text) {
    const named = [];
    for (const c of text) {
        const code = c.codePointAt(0);
        const name = `U+${code.toString(16).toUpperCase().padStart(4, "0")}`;
        if (is_invisible(code) && !named.includes(name)) {
            named.push(name);
        }
    }
    return named;
}

// “text”, as a line of the page quotes what was typed, the invisible
// characters it holds named after it (at most five, then 等):
// “9.81 ”（含不可见字符 U+00A0）.
export function quoted(text) {
    const named = invisible_in(text);
    return `“${text}”` + (named.length === 0 ? ""
        : `（含不可见字符 ${named.slice(0, 5).join("、")}${named.length > 5 ? " 等" : ""}）`);
}
