// The Monte Carlo method's picture: a histogram of the values the lab's
// monte_carlo answered with, the GUM's normal curve over it and both 95 %
// coverage intervals marked; saved as PNG or SVG as the other pictures are.
import { save } from "./download.js";
import { button_of, colours, element_in, save_png, svg_blob } from "./picture.js";

const svg_ns = "http://www.w3.org/2000/svg";

// The histogram of answer a's values, the GUM's normal curve over it, both
// intervals, into picture (an element), with its legend and its buttons;
// nothing where there is nothing to draw.
export function draw_histogram(document, picture, a) {
    const counts = Array.from(a.histogram);
    const span = a.histogram_high - a.histogram_low;
    // (As tall as the highest bar or the GUM's curve, whichever is.)
    const peak = a.gum_u > 0 ? Number(a.trials) * (span / counts.length) / (a.gum_u * Math.sqrt(2 * Math.PI)) : 0;
    const top = Math.max(...counts, Number.isFinite(peak) ? peak : 0);
    if (!(top > 0) || !(a.histogram_high > a.histogram_low)) {
        picture.replaceChildren();
        return;
    }
    const [width, height, pad] = [600, 240, 20];
    // (Its colours the dark screen's, as the series' picture's: the
    // page's style gives it the page's; saved, it keeps them.)
    const element = (...args) => element_in(document, ...args);
    const svg = element("svg", {viewBox: `0 0 ${width} ${height}`, width, height, role: "img", xmlns: svg_ns});
    svg.append(
        element("title", {}, `蒙特卡洛法的直方图：${a.trials} 个值，GUM 的正态曲线，两个 95% 包含区间`),
        element("desc", {}, `${a.histogram.length} 个柱从 ${a.histogram_low} 到 ${a.histogram_high}；` +
                            `GUM 的正态曲线（y = ${a.gum_y}，u_C = ${a.gum_u}）；` +
                            `概率对称包含区间 [${a.low_text}, ${a.high_text}]，最短包含区间 ` +
                            `[${a.shortest_low_text}, ${a.shortest_high_text}]。`),
        element("rect", {class: "background", width, height, fill: colours.background}));
    const x_of = (v) => pad + (v - a.histogram_low) / span * (width - 2 * pad);
    const y_of = (c) => height - pad - c / top * (height - 2 * pad);
    const bar = (width - 2 * pad) / counts.length;
    svg.append(...counts.map((c, i) => element("rect", {
        class: "mc-bar", fill: colours.point, x: pad + i * bar, y: y_of(c), width: Math.max(bar - 1, 0.5),
        height: height - pad - y_of(c)})));
    // The normal curve of the GUM's y and u_C, as counts in a bin.
    if (a.gum_u > 0) {
        const points = [];
        for (let k = 0; k <= 120; ++k) {
            const v = a.histogram_low + span * k / 120;
            const z = (v - a.gum_y) / a.gum_u;
            const c = Number(a.trials) * (span / counts.length) * Math.exp(-z * z / 2) / (a.gum_u * Math.sqrt(2 * Math.PI));
            points.push(`${x_of(v).toFixed(1)},${y_of(c).toFixed(1)}`);
        }
        svg.append(element("polyline", {class: "mc-curve", fill: "none", stroke: colours.mean, "stroke-width": 2,
                                        points: points.join(" ")}));
    }
    for (const [v, kind] of [[a.low, "mc-symmetric"], [a.high, "mc-symmetric"], [a.shortest_low, "mc-shortest"],
                             [a.shortest_high, "mc-shortest"]]) {
        svg.append(element("line", {class: kind, stroke: colours.text, "stroke-width": 1.5,
                                    ...(kind === "mc-shortest" ? {"stroke-dasharray": "4 3"} : {}),
                                    x1: x_of(v), x2: x_of(v), y1: pad, y2: height - pad}));
    }
    const legend = document.createElement("p");
    legend.className = "note";
    legend.textContent = "柱：蒙特卡洛法的值；曲线：GUM 的正态分布；实线：概率对称包含区间；虚线：最短包含区间。";
    const buttons = document.createElement("div");
    buttons.className = "buttons";
    const button = (text, action) => button_of(document, text, action);
    buttons.append(button("保存图片（PNG）", () => save_png(document, svg.cloneNode(true), "typea-monte-carlo.png")),
                   button("保存图片（SVG）", () => save(document, svg_blob(svg.cloneNode(true)),
                                                       "typea-monte-carlo.svg")));
    picture.replaceChildren(svg, legend, buttons);
}
