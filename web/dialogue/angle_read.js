// An angle typed in degrees, minutes and seconds at a value's prompt
// (19°07′, 19°07′30″, 19°7.25′; the marks also ' and ", and a Chinese
// keyboard's ’ ” ‘ “ ＇ ＂), given to the program as decimal degrees: the
// program's grammar has no such numbers, and would read 19°07′ as 19. The
// reading is the lab's read_angle (src/lab/unit.h) written again here,
// since the dialogue does not wait for the lab's module: the same forms,
// the same faults, and the same double, the exact value (degrees +
// minutes/60 + seconds/3600, a fraction of whole numbers) correctly
// rounded, once; written as the shortest text that reads back as it, which
// is what the program gets. A test holds the two readings to each other
// over arbitrary texts (web.LineSplit).
import { quoted } from "../shared/keyboard.js";

// The spaces the lab's reader takes: ASCII's, a tab, the no-break, thin
// and ideographic ones.
const is_space = (c) => c === " " || c === "\t" || c === "\u00a0" || (c >= "\u2000" && c <= "\u200a") ||
                        c === "\u202f" || c === "\u205f" || c === "\u3000";
const is_digit = (c) => c >= "0" && c <= "9";
const minute_marks = "′'’‘＇";
const second_marks = "″\"”“＂";
const most_digits = 30;
const form = "读不懂：请写成 19°07′30″ 或 19°7.25′ 的样子。";

function trimmed(text) {
    let from = 0;
    let to = text.length;
    while (from < to && is_space(text[from])) {
        ++from;
    }
    while (to > from && is_space(text[to - 1])) {
        --to;
    }
    return text.slice(from, to);
}

const fault = (typed, rest) => ({fault: `角度${quoted(typed)}${rest}`});

// Minutes or seconds below 60 (their whole digits).
const below_sixty = ({whole}) => {
    const w = whole.replace(/^0+/, "");
    return w.length < 2 || (w.length === 2 && w < "60");
};

const bits = (n) => n.toString(2).length;

// The double nearest to n/d (whole numbers, n ≥ 0, d > 0, the quotient
// within the normal doubles), a tie to the even one: the quotient to 55 or
// 56 bits and whether anything is left, rounded once to 53.
function rounded_quotient(n, d, negative) {
    if (n === 0n) {
        return negative ? -0 : 0;
    }
    const s = 55 - (bits(n) - bits(d)); // n·2^s/d from 2^54 to 2^56
    const [a, b] = s >= 0 ? [n << BigInt(s), d] : [n, d << BigInt(-s)];
    const q = a / b;
    const sticky = a % b !== 0n;
    const drop = BigInt(bits(q) - 53);
    let m = q >> drop;
    const rest = q & ((1n << drop) - 1n);
    const half = 1n << (drop - 1n);
    if (rest > half || (rest === half && (sticky || (m & 1n) === 1n))) {
        m += 1n;
    }
    const value = Number(m) * 2 ** (Number(drop) - s); // (exact: m has at most 53 bits)
    return negative ? -value : value;
}

// The angle a text is: {fault: "", degrees, exact} (exact: "n/d", not
// reduced, "-n/d" below zero), or {fault} with the lab's sentence.
export function read_angle(typed) {
    const text = trimmed(typed);
    let at = 0;
    let negative = false;
    if (text !== "" && "-−+".includes(text[0])) {
        negative = text[0] !== "+";
        at = 1;
    }
    const part = [null, null, null];
    let last = -1; // the last part read: 0 degrees, 1 minutes, 2 seconds
    let decimals = false;
    for (;;) {
        while (at < text.length && is_space(text[at])) {
            ++at;
        }
        if (at === text.length) {
            break;
        }
        if (decimals) {
            return fault(typed, "读不懂：只有最后一部分可以有小数。");
        }
        const from = at;
        while (at < text.length && is_digit(text[at])) {
            ++at;
        }
        const whole = text.slice(from, at);
        let fraction = "";
        if (text[at] === ".") {
            const point = ++at;
            while (at < text.length && is_digit(text[at])) {
                ++at;
            }
            fraction = text.slice(point, at);
            decimals = true;
        }
        if (whole === "" && fraction === "") {
            return fault(typed, form);
        }
        if (whole.length + fraction.length > most_digits) {
            return fault(typed, "的数字太长：每一部分最多 30 位。");
        }
        let kind = -1;
        if (at < text.length) {
            const c = text[at];
            if (c === "°") {
                kind = 0;
                ++at;
            } else if (second_marks.includes(c)) {
                kind = 2;
                ++at;
            } else if (minute_marks.includes(c)) {
                ++at;
                kind = 1;
                if (at < text.length && minute_marks.includes(text[at])) {
                    ++at;
                    kind = 2;
                }
            }
        }
        if (kind < 0) {
            // No mark: the part after the last, at the end only.
            let end = at;
            while (end < text.length && is_space(text[end])) {
                ++end;
            }
            if (last < 0 || last === 2 || end !== text.length) {
                return fault(typed, form);
            }
            kind = last + 1;
        }
        if (kind <= last) {
            return fault(typed, "读不懂：度、分、秒要依次写，每样最多一次。");
        }
        part[kind] = {whole, fraction};
        last = kind;
    }
    if (last < 0) {
        return fault(typed, form);
    }
    if (part[1] !== null && part[0] !== null && !below_sixty(part[1])) {
        return fault(typed, "的分应小于 60。");
    }
    if (part[2] !== null && (part[0] !== null || part[1] !== null) && !below_sixty(part[2])) {
        return fault(typed, "的秒应小于 60。");
    }
    // degrees + minutes/60 + seconds/3600 over 3600·10^h, h the decimals.
    const h = Math.max(...part.map((p) => p?.fraction.length ?? 0));
    const weight = [3600n, 60n, 1n];
    let n = 0n;
    part.forEach((p, k) => {
        if (p !== null) {
            n += BigInt(`0${p.whole}${p.fraction}`) * weight[k] * 10n ** BigInt(h - p.fraction.length);
        }
    });
    const d = 3600n * 10n ** BigInt(h);
    return {fault: "", degrees: rounded_quotient(n, d, negative), exact: `${negative && n !== 0n ? "-" : ""}${n}/${d}`};
}

// The shortest text that reads back as v ("-0" for −0, which String makes
// "0").
export const shortest_text = (v) => (Object.is(v, -0) ? "-0" : String(v));

// A number with a mark of degrees, minutes or seconds after it: a line
// typed as an angle.
const marked = /[0-9.][ \t\u00a0\u2000-\u200a\u202f\u205f\u3000]*[°′″'"’”‘“＇＂]/;

// What becomes of a line at a value's prompt typed as angles (one, or
// several apart by commas or tabs): null where it is none; {lines, taken,
// angles}, the decimal degrees for the program and [typed, given] for
// each; or {held} with the lab's reason where one of them is no angle.
export function angle_line(line) {
    if (!marked.test(line)) {
        return null;
    }
    const parts = line.split(/[\t,，、]+/).map(trimmed).filter((part) => part !== "");
    const read = parts.map(read_angle);
    const wrong = read.find((a) => a.fault !== "");
    if (wrong !== undefined) {
        return {held: `${wrong.fault}这一行没有读入，请改好后再按回车。`};
    }
    const given = read.map((a) => shortest_text(a.degrees));
    return {lines: given, taken: given, angles: parts.map((part, i) => [part, given[i]])};
}

// What the page says of angles given as decimal degrees ([typed, given]
// each): the first three, and how many in all beyond them.
export function angles_said(angles) {
    const named = angles.slice(0, 3).map(([typed, given]) => `${typed} 按 ${given}`).join("、");
    return `已将 ${named}${angles.length > 3 ? ` 等 ${angles.length} 个角度` : " "}读入（度）。`;
}
