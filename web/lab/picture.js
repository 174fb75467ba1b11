// The picture of a run's series, drawn under the results from the very
// doubles the program printed (its memory, read by the page): the values in
// entry order as points, the mean as a line, the band mean ± u shaded, axes
// in the values' own units, a legend with x̄ and u as printed; as SVG, with a
// title and a description for screen readers; saved as PNG or SVG; laid out
// for the width it has, and again when that changes (create: the view).
// Where the results allow none (results.js), a line that says why instead.
//
// The geometry (layout) is computed apart from the drawing, from plain
// numbers, so that it can be checked without a browser: for any finite
// values it returns finite coordinates inside the plot and 2 to 12 value
// ticks whose labels are distinct and increasing. Its value axis never
// divides the values finer than they can show (a few units in the last
// place of their magnitude), never overflows (values up to ±1.8e308) and
// counts its ticks by an integer; values equal to within their last places
// are drawn as a flat series around the mean. The ticks' labels, exact
// decimals, are the program's (decimals: its functions decimal_labels and
// shortest_labels, wasi_run.js). Its axes, its text's measure, its
// colours and its saving serve the fit's picture and the Monte Carlo
// method's histogram too (fit_picture.js, mc_picture.js).
//
// On the screen a picture takes the page's colours, light or dark, from
// the page's style; saved (PNG or SVG), it is in the page's light look,
// dark on white, whichever scheme the page shows: a saved picture goes
// into a report, which is printed. Its texts are printable() (a unit
// pasted with a control character in it would make an SVG that does not
// parse, and no PNG); a PNG that cannot be made is said where its button is.
import { button_of } from "./button.js";
import { printable, save } from "../shared/download.js";
import { lab_for } from "../shared/lab_said.js";
import { why_no_result } from "./results.js";

const svg_ns = "http://www.w3.org/2000/svg";
const default_size = {width: 640, height: 360};
const most_marks = 500; // one mark per value up to this many; beyond, each pixel column's lowest and highest
const most_ticks = 12;
const largest = Number.MAX_VALUE;
// The pictures' colours as they are saved: the page's light scheme
// (style.css's --background, --text, --axis, --point and --mean).
export const colours = {
    background: "#ffffff", text: "#1b1b1b", axis: "#5c5c5c", point: "#0b5cad", mean: "#b35000",
};

// One unit in the last place of a finite x ≥ 0 (of the smallest normal
// double's binade for a subnormal or a zero: the least step there is).
export function ulp_of(x) {
    if (x < 2 ** -1022) {
        return Number.MIN_VALUE;
    }
    let e = Math.floor(Math.log2(x));
    if (2 ** e > x) {
        --e;
    } else if (2 ** (e + 1) <= x) {
        ++e;
    }
    return 2 ** (e - 52);
}

// A round step: digit × 10^power, the digit 1, 2 or 5.
const step_value = (step) => Number(`${step.digit}e${step.power}`);

// The power of ten at or just below x > 0.
function power_below(x) {
    let power = Math.floor(Math.log10(x));
    if (Number(`1e${power}`) > x) {
        --power;
    } else if (Number(`1e${power + 1}`) <= x) {
        ++power;
    }
    return power;
}

// The round step nearest to rough (> 0).
function round_step(rough) {
    const power = power_below(rough);
    const ratio = rough / Number(`1e${power}`);
    return ratio < 1.5 ? {digit: 1, power} : ratio < 3 ? {digit: 2, power}
         : ratio < 7 ? {digit: 5, power} : {digit: 1, power: power + 1};
}

// The least round step of at least x (> 0).
function round_step_at_least(x) {
    const power = power_below(x);
    for (const step of [{digit: 1, power}, {digit: 2, power}, {digit: 5, power}]) {
        if (step_value(step) >= x) {
            return step;
        }
    }
    return {digit: 1, power: power + 1};
}

// b - a (b ≥ a), halved where it would go beyond the double range (for
// values near ±1.8e308): scale_of() tells which.
export const scale_of = (a, b) => (Number.isFinite(b - a) ? 1 : 0.5);
export const difference = (a, b) => b * scale_of(a, b) - a * scale_of(a, b);

// Ticks {value, texts: {plain, exponent}} labelled all plain where that is
// short enough, else all in exponent form.
function labelled(ticks) {
    const longest = (form) => Math.max(...ticks.map((t) => t.texts[form].length));
    const form = longest("plain") <= Math.max(14, longest("exponent")) ? "plain" : "exponent";
    return ticks.map((t) => ({value: t.value, label: t.texts[form]}));
}

// An axis's extent [low, high] (finite, low ≤ high) with a margin where the
// values are equal to within what the last places of numbers as large as
// magnitude and the arithmetic can tell (noise): about `middle`, 10^-3 of
// size (magnitude, unless told) or 512 times the noise, whichever is more
// (±1 where every number is a zero).
export function with_margin(low, high, middle, magnitude, noise, size = magnitude) {
    if (high / 2 - low / 2 > noise) {
        return [low, high];
    }
    const margin = magnitude === 0 ? 1 : Math.max(size * 1e-3, 512 * noise);
    return [Math.max(-largest, middle - margin), Math.min(largest, middle + margin)];
}

// The plot's box under a legend (its bottom), in a picture width × height:
// the value axis over [low, high] with its ticks at least 30 px apart, and
// room on the left for their longest label.
export function plot_box(legend, width, height, low, high, decimals) {
    const top = legend.bottom + 16;
    const bottom = height - 52;
    const axis = value_axis(low, high, decimals, Math.max(2, Math.min(5, Math.floor((bottom - top) / 30))));
    const longest = Math.max(...axis.ticks.map((t) => text_width(t.label)));
    return {axis, plot: {left: Math.min(width - 100, Math.ceil(Math.max(60, 40 + longest))), right: width - 20, top, bottom}};
}

// The value axis across [low, high] (finite, low < high): its ends, a
// little beyond the two and on round ticks where those are finite, and
// 2 to 12 ticks (about `about` of them, 2 to 5), each a round step
// apart, labelled by exact decimals (the program's): plain where that is
// short enough, else in exponent form. Ticks are never closer than four
// units in the last place of the axis's largest magnitude, so that their
// labels and their doubles are distinct.
export function value_axis(low, high, decimals, about = 5) {
    const pad = (difference(low, high) * 0.05) / scale_of(low, high);
    const from = Math.max(-largest, low - pad);
    const to = Math.min(largest, high + pad);
    const rough = Math.max(Number.MIN_VALUE, difference(from, to) / about / scale_of(from, to));
    const least = round_step_at_least(4 * ulp_of(Math.max(Math.abs(from), Math.abs(to))));
    let step = round_step(rough);
    if (step_value(step) < step_value(least)) {
        step = least;
    }
    const size = step_value(step);
    const tick = (i) => {
        const m = BigInt(i) * BigInt(step.digit);
        return {m, value: Number(`${m}e${step.power}`)};
    };
    // (|from| / size is at most about 2^51: an exact integer.)
    let first = Math.floor(from / size);
    let last = Math.ceil(to / size);
    for (let guard = 0; guard < 2 && tick(first).value > from; ++guard) {
        --first;
    }
    for (let guard = 0; guard < 2 && tick(last).value < to; ++guard) {
        ++last;
    }
    const ends = [tick(first).value, tick(last).value];
    const axis = {
        low: Number.isFinite(ends[0]) ? Math.min(ends[0], from) : from,
        high: Number.isFinite(ends[1]) ? Math.max(ends[1], to) : to,
        ticks: [],
    };
    if (last - first < most_ticks) {
        const chosen = [];
        for (let i = first; i <= last; ++i) {
            const t = tick(i);
            if (Number.isFinite(t.value) && t.value >= axis.low && t.value <= axis.high) {
                chosen.push(t);
            }
        }
        axis.ticks = labelled(chosen.map((t) => ({value: t.value, texts: decimals.decimal_labels(t.m, step.power)})));
    }
    if (axis.ticks.length < 2) {
        // (Near the ends of the double range, where the round ticks beyond
        // the values are not finite: the axis's ends themselves, by their
        // shortest decimals.)
        axis.ticks = labelled([axis.low, axis.high].map((value) => ({value, texts: decimals.shortest_labels(value)})));
    }
    return axis;
}

// The measurement numbers 1 to n: round whole steps, about `about` of
// them (the first and the last where no step fits).
function index_ticks(n, about) {
    const step = Math.max(1, step_value(round_step(Math.max(1, (n - 1) / Math.min(about, Math.max(1, n - 1))))));
    const ticks = [];
    for (let k = Math.ceil(1 / step) * step; k <= n; k += step) {
        ticks.push(k);
    }
    return ticks.length > 0 ? ticks : n > 1 ? [1, n] : [1];
}

// The drawing's text: 13 CSS px, drawn at its size (the picture is laid
// out for the width it gets, not scaled); about how wide a text is.
export const font_size = 13;
export const text_width = (text) =>
    [...text].reduce((w, c) => w + (c.codePointAt(0) >= 0x2e80 ? 1 : 0.62), 0) * font_size;

// The legend's items above the plot, in rows as the width allows.
function legend_of(results, width) {
    return legend_rows([
        {kind: "point", text: "测量值"},
        {kind: "mean", text: `平均值 x̄ = ${results.mean_text}`},
        {kind: "band", text: `x̄ ± u，A类不确定度 u = ${results.uncertainty_text}`},
    ], width);
}

// Items {kind, text} of a legend laid out in rows from the top, as the
// width allows (each gets its x and y, its text's baseline); and the
// legend's bottom.
export function legend_rows(items, width) {
    let x = 16;
    let row = 0;
    for (const item of items) {
        const item_width = 30 + text_width(item.text);
        if (x > 16 && x + item_width > width - 16) {
            x = 16;
            ++row;
        }
        item.x = x;
        item.y = 20 + 22 * row;
        x += item_width + 18;
    }
    return {items, bottom: 28 + 22 * row};
}

// The picture's size for a width: as wide as it may be, up to 640 CSS px,
// and a little taller than 16:9 on a narrow screen.
export function size_for(width) {
    const w = Math.max(240, Math.min(default_size.width, Math.floor(width)));
    return {width: w, height: Math.round(Math.min(default_size.height, Math.max(300, w * 0.5625)))};
}

// The drawing's geometry from the values and the results (finite), for
// a picture of the given size: the legend, the plot's box, where each
// value and the mean line and band lie, the axes' ticks.
export function layout(results, decimals, size = default_size) {
    const values = results.values;
    const n = values.length;
    const mean = results.mean;
    const u = results.uncertainty;
    const {width, height} = size;

    // The values' extent, the band's included; equal to within what
    // their last places and the arithmetic can tell, they are drawn flat
    // around the mean.
    let low = Math.min(mean - u, mean);
    let high = Math.max(mean + u, mean);
    let magnitude = Math.abs(mean);
    for (const v of values) {
        low = Math.min(low, v);
        high = Math.max(high, v);
        magnitude = Math.max(magnitude, Math.abs(v));
    }
    low = Math.max(-largest, low);
    high = Math.min(largest, high);
    // (The mean of n equal values may stand up to about n units in
    // the last place off them, from the rounding of the running sum.)
    const noise = (16 + 2 * n) * ulp_of(magnitude);
    const flat = high / 2 - low / 2 <= noise;
    [low, high] = with_margin(low, high, mean, magnitude, noise, Math.abs(mean));

    const legend = legend_of(results, width);
    const {axis, plot} = plot_box(legend, width, height, low, high, decimals);
    const plot_width = plot.right - plot.left;
    const plot_height = plot.bottom - plot.top;

    const scale = scale_of(axis.low, axis.high);
    const range = difference(axis.low, axis.high);
    const y_of = (v) => {
        const y = plot.bottom - ((v * scale - axis.low * scale) / range) * plot_height;
        return Math.min(plot.bottom, Math.max(plot.top, y));
    };
    // Measurement k across, a little room at each end; its labels apart.
    const x_pad = 0.04 * (n - 1);
    const x_of = n < 2 ? () => (plot.left + plot.right) / 2
                       : (k) => plot.left + ((k - (1 - x_pad)) / (n - 1 + 2 * x_pad)) * plot_width;
    const x_about = Math.max(1, Math.min(8, Math.floor(plot_width / (text_width(String(n)) + 24))));

    const geometry = {
        width, height, plot, flat, legend: legend.items,
        mean_y: y_of(mean),
        band: {top: y_of(Math.min(largest, mean + u)), bottom: y_of(Math.max(-largest, mean - u))},
        y_ticks: axis.ticks.map((t) => ({y: y_of(t.value), label: t.label})),
        x_ticks: index_ticks(n, x_about).map((k) => ({x: x_of(k), label: String(k)})),
        marks: null,
        columns: null,
    };
    if (n <= most_marks) {
        geometry.marks = Array.from(values, (v, i) => ({x: x_of(i + 1), y: y_of(v)}));
    } else {
        // Each pixel column's lowest and highest value.
        const columns = Math.max(1, Math.floor(plot_width));
        const lowest = new Float64Array(columns).fill(Infinity);
        const highest = new Float64Array(columns).fill(-Infinity);
        for (let i = 0; i < n; ++i) {
            const column = Math.min(columns - 1, Math.max(0, Math.floor(x_of(i + 1) - plot.left)));
            const v = values[i];
            if (v < lowest[column]) {
                lowest[column] = v;
            }
            if (v > highest[column]) {
                highest[column] = v;
            }
        }
        geometry.columns = [];
        for (let column = 0; column < columns; ++column) {
            if (lowest[column] <= highest[column]) {
                geometry.columns.push({x: plot.left + column + 0.5, top: y_of(highest[column]),
                                       bottom: y_of(lowest[column])});
            }
        }
    }
    return geometry;
}

// An SVG element with its attributes and its text, each printable().
export function element_in(document, name, attributes, text) {
    const node = document.createElementNS(svg_ns, name);
    for (const [key, value] of Object.entries(attributes)) {
        node.setAttribute(key, printable(value));
    }
    if (text !== undefined) {
        node.textContent = printable(text);
    }
    return node;
}

// A plot's SVG of width × height, named by its title and description
// (their ids `id`-title and `id`-desc).
export function plot_svg(element, width, height, id) {
    return element("svg", {
        xmlns: svg_ns, viewBox: `0 0 ${width} ${height}`, width, height, role: "img",
        "aria-labelledby": `${id}-title ${id}-desc`, "font-family": "sans-serif", "font-size": font_size,
    });
}

// A plot's axes with their ticks (g.y_ticks {y, label}; g.x_ticks {x,
// label, and label_x where the label stands apart from its tick}), and
// the axes' names: two groups, the lines and the labels.
export function axes_of(element, g, x_name, y_name) {
    const {plot, height} = g;
    const axes = element("g", {class: "axes", stroke: colours.axis, "stroke-width": 1});
    axes.append(element("line", {x1: plot.left, x2: plot.left, y1: plot.top, y2: plot.bottom}),
                element("line", {x1: plot.left, x2: plot.right, y1: plot.bottom, y2: plot.bottom}));
    const label_group = element("g", {class: "labels", fill: colours.text});
    for (const tick of g.y_ticks) {
        axes.append(element("line", {x1: plot.left - 5, x2: plot.left, y1: tick.y, y2: tick.y}));
        label_group.append(element("text", {class: "y-tick", x: plot.left - 8, y: tick.y + 4, "text-anchor": "end"},
                                   tick.label));
    }
    for (const tick of g.x_ticks) {
        axes.append(element("line", {x1: tick.x, x2: tick.x, y1: plot.bottom, y2: plot.bottom + 5}));
        label_group.append(element("text", {class: "x-tick", x: tick.label_x ?? tick.x, y: plot.bottom + 19,
                                            "text-anchor": "middle"}, tick.label));
    }
    label_group.append(
        element("text", {x: (plot.left + plot.right) / 2, y: height - 10, "text-anchor": "middle"}, x_name),
        element("text", {x: 16, y: (plot.top + plot.bottom) / 2, "text-anchor": "middle",
                         transform: `rotate(-90 16 ${(plot.top + plot.bottom) / 2})`}, y_name));
    return [axes, label_group];
}

// From values on an axis {low, high} to pixels, from `from` (the axis's
// low end) to `to`; not clamped.
export function mapping(axis, from, to) {
    const s = scale_of(axis.low, axis.high);
    const range = difference(axis.low, axis.high);
    return (v) => from + ((v * s - axis.low * s) / range) * (to - from);
}

// An x axis across [low, high] (finite, low < high) for a plot's box: its
// ticks, labelled, as many as the plot's width lets stand apart (about 5
// down to 2; then every second, third … tick, but at least two), each
// label inside the picture's width: {axis, x_of, ticks: [{x, label,
// label_x}]}.
export function x_ticks_of(low, high, decimals, plot, width) {
    const placed = (ticks, x_of) => ticks.map((t) => {
        const x = x_of(t.value);
        const half = text_width(t.label) / 2;
        return {x, label: t.label, label_x: Math.max(4 + half, Math.min(width - 4 - half, x))};
    });
    const apart = (ticks) => ticks.every((t, k) => k === 0 || t.label_x - ticks[k - 1].label_x >=
                                                       (text_width(t.label) + text_width(ticks[k - 1].label)) / 2 + 12);
    let axis;
    let x_of;
    let ticks;
    for (let about = 5; about >= 2; --about) {
        axis = value_axis(low, high, decimals, about);
        x_of = mapping(axis, plot.left, plot.right);
        ticks = placed(axis.ticks, x_of);
        if (apart(ticks)) {
            break;
        }
    }
    const all = ticks;
    for (let every = 2; !apart(ticks) && Math.ceil(all.length / every) >= 2; ++every) {
        ticks = all.filter((t, k) => k % every === 0);
    }
    return {axis, x_of, ticks};
}

// The SVG of a series that why_no_result() lets be drawn, at the given
// size; ids get `id` in front. Its colours are the saved picture's, as
// attributes, so that a saved picture keeps them; each part has a class
// by which the page's style gives it the page's colours instead.
export function draw(document, results, decimals, id, size = default_size) {
    const element = (...args) => element_in(document, ...args);
    const g = layout(results, decimals, size);
    const {width, height, plot} = g;
    const n = results.values.length;
    const svg = plot_svg(element, width, height, id);
    svg.append(
        element("title", {id: `${id}-title`}, "测量值序列图"),
        element("desc", {id: `${id}-desc`},
                `共 ${n} 次测量，平均值 ${results.mean_text}，A类（贝塞尔）不确定度 ${results.uncertainty_text}。` +
                "图中各点为各次测量值，横线为平均值，阴影带为平均值加减不确定度。"),
        element("rect", {class: "background", width, height, fill: colours.background}));

    // The band mean ± u, then the mean line.
    svg.append(
        element("rect", {class: "band", x: plot.left, y: g.band.top, width: plot.right - plot.left,
                         height: g.band.bottom - g.band.top, fill: colours.mean, "fill-opacity": 0.22}),
        element("line", {class: "mean", x1: plot.left, x2: plot.right, y1: g.mean_y, y2: g.mean_y,
                         stroke: colours.mean, "stroke-width": 2}));

    // The axes, their ticks and names.
    svg.append(...axes_of(element, g, "测量序号", "测量值"));

    // The values: a mark each, or each pixel column's lowest and highest.
    const marks = element("g", {class: "values", fill: colours.point, stroke: colours.point});
    if (g.marks !== null) {
        const r = n <= 100 ? 3.5 : 2.5;
        for (const mark of g.marks) {
            marks.append(element("circle", {cx: mark.x, cy: mark.y, r}));
        }
    } else {
        const path = g.columns.map((c) => `M${c.x} ${c.top.toFixed(2)}V${c.bottom.toFixed(2)}`).join("");
        marks.append(element("path", {d: path, fill: "none", "stroke-width": 2, "stroke-linecap": "round"}));
    }
    svg.append(marks);

    // The legend, with x̄ and u as printed, above the plot.
    const legend = element("g", {class: "legend", fill: colours.text});
    for (const item of g.legend) {
        const {x, y} = item;
        legend.append(
            item.kind === "point" ? element("circle", {class: "key-point", cx: x + 12, cy: y - 4, r: 3.5,
                                                       fill: colours.point})
            : item.kind === "mean" ? element("line", {class: "key-mean", x1: x, x2: x + 24, y1: y - 4,
                                                      y2: y - 4, stroke: colours.mean, "stroke-width": 2})
            : element("rect", {class: "key-band", x, y: y - 10, width: 24, height: 12, fill: colours.mean,
                               "fill-opacity": 0.22}),
            element("text", {x: x + 30, y}, item.text));
    }
    svg.append(legend);
    return svg;
}

// action() whenever element's size changes, in the next frame: a picture
// drawn again for its width changes the element's height, which, done in
// the observer's own callback, would be a loop the browser reports as an
// error ("ResizeObserver loop completed with undelivered notifications").
export function on_resize(element, action) {
    let asked = false;
    new ResizeObserver(() => {
        if (!asked) {
            asked = true;
            requestAnimationFrame(() => {
                asked = false;
                action();
            });
        }
    }).observe(element);
}

export function svg_blob(svg) {
    return new Blob([new XMLSerializer().serializeToString(svg)], {type: "image/svg+xml"});
}

// The SVG drawn on a canvas at twice its size, saved as a PNG by that name;
// where the browser cannot make it, failed(why) says so (one line).
export function save_png(document, svg, name = "typea-series.png", failed = () => {}) {
    const image = new Image();
    const url = URL.createObjectURL(svg_blob(svg));
    const width = Number(svg.getAttribute("width"));
    const height = Number(svg.getAttribute("height"));
    const give_up = (why) => {
        URL.revokeObjectURL(url);
        failed(`图片没能存为 PNG（${why}）：可改用“保存图片（SVG）”。`);
    };
    image.onerror = () => give_up("浏览器画不出这张图");
    image.onload = () => {
        try {
            const canvas = document.createElement("canvas");
            canvas.width = 2 * width;
            canvas.height = 2 * height;
            const context = canvas.getContext("2d");
            if (context === null) {
                give_up("浏览器没有给出画布");
                return;
            }
            context.drawImage(image, 0, 0, canvas.width, canvas.height);
            URL.revokeObjectURL(url);
            canvas.toBlob((blob) => (blob === null ? failed(`图片没能存为 PNG（浏览器没有给出图像）：可改用“保存图片（SVG）”。`)
                                                   : save(document, blob, name)), "image/png");
        } catch (error) {
            give_up(`浏览器拒绝了：${error?.name ?? error}`);
        }
    };
    image.src = url;
}

// A picture's buttons (others first, a turn's), then 保存图片（PNG） and
// 保存图片（SVG）, which save saved() (a fresh SVG) as name.png and
// name.svg; a line under them says when a PNG could not be made.
export function save_buttons(document, saved, name, first = []) {
    const buttons = document.createElement("div");
    buttons.className = "buttons";
    const said = document.createElement("p");
    said.className = "note";
    said.setAttribute("role", "status");
    said.hidden = true;
    const failed = (why) => {
        said.textContent = why;
        said.hidden = false;
    };
    buttons.append(
        ...first,
        button_of(document, "保存图片（PNG）", () => {
            said.hidden = true;
            save_png(document, saved(), `${name}.png`, failed);
        }),
        button_of(document, "保存图片（SVG）", () => {
            said.hidden = true;
            save(document, svg_blob(saved()), `${name}.svg`);
        }),
        said);
    return buttons;
}

// The decimals the picture's labels take, from the lab's functions (lab.js).
export function decimals_of(f) {
    return {
        decimal_labels: (m, power) => f.decimal_labels({m, power}),
        shortest_labels: (v) => f.shortest_labels({v}),
    };
}

// A picture in section (an element of the panel's): laid out for the
// width it has, and again when that changes; its buttons (a picture's own
// first) save it at its saved size and colours; or the line that says why
// there is none. size_of(width): the picture's size for the width the
// section has. show({why, functions, quiet, same, make}): the picture asked
// for, or why there is none (a line; null: there is one); functions(): a
// promise of the lab's functions, whose decimals label it (quiet: what is
// said while they come, or when they cannot be had, is not shown; then
// nothing is); same: where it is the picture shown, asked for last, it is
// left as it is; make(decimals, number): the picture, {draw(size), an SVG
// laid out for the size; saved(), a fresh SVG at the saved size; name, the
// files'; first, its own buttons}, or null where there is nothing to draw.
// lay_out(again): the picture drawn again for the width (again: even where
// that has not changed); hide(): the section hidden, empty; clear(): empty.
export function picture_view(document, section, size_of) {
    const v = {
        document, section, size_of,
        shown: null, // the picture shown, with the width it was drawn for, its `same` and its show's number
        asked: 0,    // the show, hide or clear asked for last
    };
    on_resize(section, () => lay_out_view(v));
    return {
        show: (ask) => show_in_view(v, ask),
        lay_out: (again) => lay_out_view(v, again),
        clear: () => clear_view(v),
        hide() {
            clear_view(v);
            section.hidden = true;
        },
    };
}

function lay_out_view(v, again = false) {
    const {shown, section} = v;
    const size = v.size_of(section.clientWidth);
    if (shown === null || (shown.width === size.width && !again) || !section.isConnected) {
        return;
    }
    shown.width = size.width;
    const svg = shown.draw(size);
    const old = section.querySelector("svg");
    if (old !== null) {
        old.replaceWith(svg);
    } else {
        section.prepend(svg);
    }
}

// Nothing shown, and any show on its way left unfinished.
function clear_view(v) {
    ++v.asked;
    v.shown = null;
    v.section.replaceChildren();
}

async function show_in_view(v, {why = null, functions, quiet = false, same = undefined, make}) {
    const {document, section} = v;
    if (same !== undefined && v.shown !== null && v.shown.same === same && v.asked === v.shown.asked) {
        return;
    }
    const this_show = ++v.asked;
    v.shown = null;
    section.hidden = false;
    const reason = document.createElement("p");
    const say = (text) => {
        if (this_show === v.asked) {
            reason.textContent = text;
            section.replaceChildren(reason);
        }
    };
    if (why !== null) {
        say(why);
        return;
    }
    const f = await lab_for(functions, quiet ? () => {} : say);
    if (this_show !== v.asked) {
        return; // hidden, or another picture asked for, meanwhile
    }
    const picture = f === null ? null : make(decimals_of(f), this_show);
    if (picture === null) {
        if (quiet) {
            section.replaceChildren();
        }
        return;
    }
    section.replaceChildren(save_buttons(document, picture.saved, picture.name, picture.first ?? []));
    // (Laid out once shown: for the width it has.)
    v.shown = {...picture, width: 0, same, asked: this_show};
    lay_out_view(v);
}

// The picture under a run's results, in section: laid out for the width it
// has, and again when that changes; its buttons save it at the usual size
// and colours; or the line that says why there is none.
export function create(document, section) {
    const view = picture_view(document, section, size_for);
    return {
        // The picture of run `number`'s results (functions(): a promise of
        // the lab's functions, whose decimals label it).
        show(results, functions, number) {
            const why = why_no_result(results);
            return view.show({
                why: why === null ? null : `${why}：不画图。`, functions,
                make: (decimals) => ({
                    draw: (size) => draw(document, results, decimals, `series-${number}`, size),
                    saved: () => draw(document, results, decimals, `series-${number}-saved`),
                    name: "typea-series",
                }),
            });
        },

        hide: view.hide,
    };
}
