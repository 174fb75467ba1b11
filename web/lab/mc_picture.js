// The Monte Carlo method's picture: a histogram of the values the lab's
// monte_carlo answered with, the GUM's normal curve over it and both 95 %
// coverage intervals marked (the probabilistically symmetric one solid,
// the shortest dashed), an x axis labelled by the lab's decimals (as the
// series' picture's value axis is: picture.js), and a legend above the
// plot, which says so where the two intervals coincide (their texts the
// same, or their ends closer than a pixel: the dashed line then lies on
// the solid one). Saved as PNG or SVG as the other pictures are.
//
// The geometry (histogram_layout) is computed apart from the drawing, from
// the answer's plain numbers, so that it can be checked without a browser.
import { axes_of, colours, element_in, legend_rows, picture_view, plot_svg, size_for, x_ticks_of } from "./picture.js";

const saved_size = {width: 600, height: 300};
let drawn = 0; // pictures drawn, for their ids

// Where the two intervals coincide, from their texts and where their ends
// are drawn (x_of, in pixels): "both", "low", "high" or "".
export function coincidence(a, x_of) {
    if (a.low_text === a.shortest_low_text && a.high_text === a.shortest_high_text) {
        return "both";
    }
    const low = a.low_text === a.shortest_low_text || Math.abs(x_of(a.low) - x_of(a.shortest_low)) < 1;
    const high = a.high_text === a.shortest_high_text || Math.abs(x_of(a.high) - x_of(a.shortest_high)) < 1;
    return low && high ? "both" : low ? "low" : high ? "high" : "";
}

const coincide_words = {
    both: "两个包含区间重合",
    low: "两个包含区间的左端重合",
    high: "两个包含区间的右端重合",
};

// The histogram's geometry from monte_carlo's answer a, for a picture of
// the given size; null where there is nothing to draw (no bar, no spread).
// {width, height, plot, legend (items {kind, text, x, y}), coincide,
// bars [{x, y, width, height}], curve (points "x,y …", or ""), intervals
// [{kind, x}], x_ticks [{x, label, label_x}], y_ticks []}.
export function histogram_layout(a, decimals, size = saved_size) {
    const counts = Array.from(a.histogram);
    const span = a.histogram_high - a.histogram_low;
    const bin = span / counts.length;
    // The GUM's normal curve as counts in a bin: peak·exp(−z²/2); the
    // picture as tall as the highest bar or the curve, whichever is (the
    // curve left out where it is beyond any height).
    const peak = a.gum_u > 0 ? (Number(a.trials) / counts.length) * (span / a.gum_u) / Math.sqrt(2 * Math.PI) : 0;
    const curved = a.gum_u > 0 && Number.isFinite(peak);
    const top = Math.max(...counts, curved ? peak : 0);
    if (counts.length === 0 || !(top > 0) || !(a.histogram_high > a.histogram_low) || !Number.isFinite(span)) {
        return null;
    }
    const {width, height} = size;
    const items = [{kind: "bar", text: "蒙特卡洛法的值"}, {kind: "curve", text: "GUM 的正态分布"},
                   {kind: "symmetric", text: "概率对称包含区间"}, {kind: "shortest", text: "最短包含区间"}];
    // (The plot's width does not hang on the legend: where the intervals
    // coincide is told from it first, then the legend says it.)
    const plot = {left: 36, right: width - 20, top: 0, bottom: height - 52};
    const x = x_ticks_of(a.histogram_low, a.histogram_high, decimals, plot, width);
    const coincide = coincidence(a, x.x_of);
    if (coincide !== "") {
        items.push({kind: "text", text: coincide_words[coincide]});
    }
    const legend = legend_rows(items, width);
    plot.top = legend.bottom + 16;
    const y_of = (c) => plot.bottom - (c / top) * (plot.bottom - plot.top);
    const bar_of = (v) => Math.min(plot.right, Math.max(plot.left, x.x_of(v)));
    const bars = counts.map((c, i) => {
        const from = Math.min(bar_of(a.histogram_low + bin * i), plot.right - 0.5);
        const to = bar_of(a.histogram_low + bin * (i + 1));
        return {x: from, y: y_of(c), width: Math.max(to - from - 1, 0.5), height: plot.bottom - y_of(c)};
    });
    let curve = "";
    if (curved) {
        const points = [];
        for (let k = 0; k <= 120; ++k) {
            const v = a.histogram_low + (span / 120) * k;
            const z = (v - a.gum_y) / a.gum_u;
            const c = Number.isFinite(z) ? peak * Math.exp(-z * z / 2) : 0;
            points.push(`${bar_of(v).toFixed(1)},${y_of(c).toFixed(1)}`);
        }
        curve = points.join(" ");
    }
    const intervals = [[a.low, "mc-symmetric"], [a.high, "mc-symmetric"], [a.shortest_low, "mc-shortest"],
                       [a.shortest_high, "mc-shortest"]].map(([v, kind]) => ({kind, x: bar_of(v)}));
    return {width, height, plot, legend: legend.items, coincide, bars, curve, intervals, x_ticks: x.ticks,
            y_ticks: []};
}

// The histogram's SVG (a layout's), its ids with `id` in front; its colours
// the saved picture's, as attributes, each part with a class by which the
// page's style gives it the page's colours instead.
export function draw_histogram_svg(document, a, g, id) {
    const element = (...args) => element_in(document, ...args);
    const svg = plot_svg(element, g.width, g.height, id);
    const said = g.coincide === "" ? "" : `；${coincide_words[g.coincide]}（虚线与实线画在同一处）`;
    svg.append(
        element("title", {id: `${id}-title`}, `蒙特卡洛法的直方图：${a.trials} 个值，GUM 的正态曲线，两个 95% 包含区间`),
        element("desc", {id: `${id}-desc`},
                `${a.histogram.length} 个柱，横轴从 ${g.x_ticks[0].label} 到 ${g.x_ticks.at(-1).label}；` +
                `GUM 的正态曲线；概率对称包含区间 [${a.low_text}, ${a.high_text}]（实线），最短包含区间 ` +
                `[${a.shortest_low_text}, ${a.shortest_high_text}]（虚线）${said}。`),
        element("rect", {class: "background", width: g.width, height: g.height, fill: colours.background}));
    svg.append(...g.bars.map((b) => element("rect", {class: "mc-bar", fill: colours.point, "fill-opacity": 0.6, ...b})));
    if (g.curve !== "") {
        svg.append(element("polyline", {class: "mc-curve", fill: "none", stroke: colours.mean, "stroke-width": 2,
                                        points: g.curve}));
    }
    const dashed = {"stroke-dasharray": "4 3"};
    for (const line of g.intervals) {
        svg.append(element("line", {class: line.kind, stroke: colours.text, "stroke-width": 1.5,
                                    ...(line.kind === "mc-shortest" ? dashed : {}),
                                    x1: line.x, x2: line.x, y1: g.plot.top, y2: g.plot.bottom}));
    }
    svg.append(...axes_of(element, g, a.name, "频数"));
    const legend = element("g", {class: "legend", fill: colours.text});
    for (const item of g.legend) {
        const {x, y} = item;
        if (item.kind === "bar") {
            legend.append(element("rect", {class: "mc-bar", x, y: y - 10, width: 24, height: 12, fill: colours.point,
                                           "fill-opacity": 0.6}));
        } else if (item.kind === "curve") {
            legend.append(element("line", {class: "mc-curve", x1: x, x2: x + 24, y1: y - 4, y2: y - 4,
                                           stroke: colours.mean, "stroke-width": 2}));
        } else if (item.kind !== "text") {
            legend.append(element("line", {class: `mc-${item.kind}`, x1: x, x2: x + 24, y1: y - 4, y2: y - 4,
                                           stroke: colours.text, "stroke-width": 1.5,
                                           ...(item.kind === "shortest" ? dashed : {})}));
        }
        legend.append(element("text", item.kind === "text" ? {class: "mc-coincide", x, y} : {x: x + 30, y}, item.text));
    }
    svg.append(legend);
    return svg;
}

// The histogram's size for a width: as wide as it may be, up to 600 CSS px.
const size_of = (width) => ({width: Math.min(saved_size.width, size_for(width).width), height: saved_size.height});

// The histogram in picture (an element), laid out for the width it has
// (again when that changes: its text 13 px at every width), with its
// buttons, which save it at 600 × 300.
export function create(document, picture) {
    const view = picture_view(document, picture, size_of);
    return {
        // The histogram of answer a's values; nothing where there is
        // nothing to draw. functions(): a promise of the lab's functions,
        // whose decimals label the axis.
        show(a, functions) {
            return view.show({functions, quiet: true, make: (decimals) => {
                const g = histogram_layout(a, decimals);
                if (g === null) {
                    return null;
                }
                const number = ++drawn;
                const laid_out = (size) => histogram_layout(a, decimals, size);
                return {draw: (size) => draw_histogram_svg(document, a, laid_out(size), `mc-${++drawn}`),
                        saved: () => draw_histogram_svg(document, a, g, `mc-${number}-saved`),
                        name: "typea-monte-carlo"};
            }});
        },

        // Nothing drawn.
        clear: view.clear,
    };
}
