// The picture of a run's series, drawn under the results from the very
// doubles the program printed (its memory, read by typea.js): the values in
// entry order as points, the mean as a line, the band mean ± u shaded, axes
// in the values' own units, a legend with x̄ and u as printed; as SVG, with a
// title and a description for screen readers; saved as PNG or SVG. With
// fewer than two finite values, or results that are not finite, a line that
// says why instead.
"use strict";

const typea_picture = (() => {
    const svg_ns = "http://www.w3.org/2000/svg";
    const width = 640;
    const height = 360;
    const plot = {left: 84, right: width - 20, top: 56, bottom: height - 52};
    const plot_width = plot.right - plot.left;
    const plot_height = plot.bottom - plot.top;
    const most_marks = 500; // one mark per value up to this many; beyond, each pixel column's lowest and highest
    const colours = {
        background: "#1e1e1e", text: "#e4e4e4", axis: "#bdbdbd", point: "#7cc4ff", mean: "#ffb454",
    };

    function as_printed(v) {
        return Number.isNaN(v) ? "nan" : v > 0 ? "inf" : "-inf";
    }

    // Why there is no picture, or null when there is one. results: what
    // typea.js read of the program's memory (null: it computed none).
    function why_not(results) {
        if (results === null) {
            return "没有计算结果：不画图。";
        }
        if (results.count < 2) {
            return `测量次数为 ${results.count}，少于两次：不画图。`;
        }
        if (results.values.length < results.count) {
            return `输入在第 ${results.values.length + 1} 次测量数据之前结束，没有结果：不画图。`;
        }
        const k = results.values.findIndex((v) => !Number.isFinite(v));
        if (k >= 0) {
            return `第 ${k + 1} 次测量数据为 ${as_printed(results.values[k])}，不是有限数：不画图。`;
        }
        if (!Number.isFinite(results.mean) || !Number.isFinite(results.uncertainty)) {
            return `平均值为 ${results.mean_text}，A类不确定度为 ${results.uncertainty_text}，不是有限数：不画图。`;
        }
        return null;
    }

    // Round steps (1, 2 or 5 times a power of ten) across [low, high], about
    // `about` of them.
    function ticks_across(low, high, about, least_step = 0) {
        const rough = (high - low) / about;
        const power = 10 ** Math.floor(Math.log10(rough));
        const ratio = rough / power;
        const step = Math.max(least_step, power * (ratio < 1.5 ? 1 : ratio < 3 ? 2 : ratio < 7 ? 5 : 10));
        const decimals = Math.min(20, Math.max(0, -Math.floor(Math.log10(step) + 1e-9)));
        const ticks = [];
        for (let i = Math.ceil(low / step); i * step <= high; ++i) {
            ticks.push({value: i * step, label: (i * step).toFixed(decimals).replace(/^-(0\.?0*)$/, "$1")});
        }
        return ticks;
    }

    function element(name, attributes, text) {
        const node = document.createElementNS(svg_ns, name);
        for (const [key, value] of Object.entries(attributes)) {
            node.setAttribute(key, String(value));
        }
        if (text !== undefined) {
            node.textContent = text;
        }
        return node;
    }

    // The SVG of a series that why_not() lets be drawn; ids get `id` in front.
    function draw(results, id) {
        const values = results.values;
        const n = values.length;
        const {mean, uncertainty: u} = results;

        // Measurement k across, the value up: a little room at each end.
        const x_pad = 0.04 * (n - 1);
        const x_of = (k) => plot.left + ((k - (1 - x_pad)) / (n - 1 + 2 * x_pad)) * plot_width;
        let low = mean - u;
        let high = mean + u;
        for (const v of values) {
            low = Math.min(low, v);
            high = Math.max(high, v);
        }
        if (high - low === 0) {
            const room = Math.abs(high) * 1e-3 || 1;
            low -= room;
            high += room;
        }
        const y_pad = 0.08 * (high - low);
        low -= y_pad;
        high += y_pad;
        const y_of = (v) => plot.bottom - ((v - low) / (high - low)) * plot_height;

        const svg = element("svg", {
            xmlns: svg_ns, viewBox: `0 0 ${width} ${height}`, width, height, role: "img",
            "aria-labelledby": `${id}-title ${id}-desc`, "font-family": "sans-serif", "font-size": 13,
        });
        svg.append(
            element("title", {id: `${id}-title`}, "测量值序列图"),
            element("desc", {id: `${id}-desc`},
                    `共 ${n} 次测量，平均值 ${results.mean_text}，A类（贝塞尔）不确定度 ${results.uncertainty_text}。` +
                    "图中各点为各次测量值，横线为平均值，阴影带为平均值加减不确定度。"),
            element("rect", {width, height, fill: colours.background}));

        // The band mean ± u, then the mean line.
        const band_top = y_of(mean + u);
        svg.append(
            element("rect", {class: "band", x: plot.left, y: band_top, width: plot_width,
                             height: y_of(mean - u) - band_top, fill: colours.mean, "fill-opacity": 0.22}),
            element("line", {class: "mean", x1: plot.left, x2: plot.right, y1: y_of(mean), y2: y_of(mean),
                             stroke: colours.mean, "stroke-width": 2}));

        // The axes, their ticks and names.
        const axes = element("g", {stroke: colours.axis, "stroke-width": 1});
        axes.append(element("line", {x1: plot.left, x2: plot.left, y1: plot.top, y2: plot.bottom}),
                    element("line", {x1: plot.left, x2: plot.right, y1: plot.bottom, y2: plot.bottom}));
        const labels = element("g", {fill: colours.text});
        for (const tick of ticks_across(low, high, 5)) {
            const y = y_of(tick.value);
            axes.append(element("line", {x1: plot.left - 5, x2: plot.left, y1: y, y2: y}));
            labels.append(element("text", {class: "y-tick", x: plot.left - 8, y: y + 4, "text-anchor": "end"},
                                  tick.label));
        }
        for (const tick of ticks_across(1, n, Math.min(8, n - 1), 1)) {
            const x = x_of(tick.value);
            axes.append(element("line", {x1: x, x2: x, y1: plot.bottom, y2: plot.bottom + 5}));
            labels.append(element("text", {class: "x-tick", x, y: plot.bottom + 19, "text-anchor": "middle"},
                                  tick.label));
        }
        labels.append(
            element("text", {x: (plot.left + plot.right) / 2, y: height - 10, "text-anchor": "middle"}, "测量序号"),
            element("text", {x: 16, y: (plot.top + plot.bottom) / 2, "text-anchor": "middle",
                              transform: `rotate(-90 16 ${(plot.top + plot.bottom) / 2})`}, "测量值"));
        svg.append(axes, labels);

        // The values: a mark each, or each pixel column's lowest and highest.
        const marks = element("g", {class: "values", fill: colours.point, stroke: colours.point});
        if (n <= most_marks) {
            const r = n <= 100 ? 3.5 : 2.5;
            values.forEach((v, i) => marks.append(element("circle", {cx: x_of(i + 1), cy: y_of(v), r})));
        } else {
            const lowest = new Float64Array(plot_width).fill(Infinity);
            const highest = new Float64Array(plot_width).fill(-Infinity);
            values.forEach((v, i) => {
                const column = Math.min(plot_width - 1, Math.max(0, Math.floor(x_of(i + 1) - plot.left)));
                lowest[column] = Math.min(lowest[column], v);
                highest[column] = Math.max(highest[column], v);
            });
            let path = "";
            for (let column = 0; column < plot_width; ++column) {
                if (lowest[column] <= highest[column]) {
                    const x = plot.left + column + 0.5;
                    path += `M${x} ${y_of(highest[column]).toFixed(2)}V${y_of(lowest[column]).toFixed(2)}`;
                }
            }
            marks.append(element("path", {d: path, fill: "none", "stroke-width": 2, "stroke-linecap": "round"}));
        }
        svg.append(marks);

        // The legend, with x̄ and u as printed.
        const legend = element("g", {fill: colours.text});
        legend.append(
            element("circle", {cx: plot.left + 6, cy: 16, r: 3.5, fill: colours.point}),
            element("text", {x: plot.left + 16, y: 20}, "测量值"),
            element("line", {x1: plot.left + 80, x2: plot.left + 104, y1: 16, y2: 16, stroke: colours.mean,
                             "stroke-width": 2}),
            element("text", {x: plot.left + 110, y: 20}, `平均值 x̄ = ${results.mean_text}`),
            element("rect", {x: plot.left, y: 30, width: 24, height: 12, fill: colours.mean, "fill-opacity": 0.22}),
            element("text", {x: plot.left + 30, y: 40}, `x̄ ± u，A类不确定度 u = ${results.uncertainty_text}`));
        svg.append(legend);
        return svg;
    }

    function svg_blob(svg) {
        return new Blob([new XMLSerializer().serializeToString(svg)], {type: "image/svg+xml"});
    }

    // save(blob, name): the page's download of a file.
    function save_svg(svg, save) {
        save(svg_blob(svg), "typea-series.svg");
    }

    // The SVG drawn on a canvas at twice its size.
    function save_png(document, svg, save) {
        const image = new Image();
        const url = URL.createObjectURL(svg_blob(svg));
        image.onload = () => {
            const canvas = document.createElement("canvas");
            canvas.width = 2 * width;
            canvas.height = 2 * height;
            canvas.getContext("2d").drawImage(image, 0, 0, canvas.width, canvas.height);
            URL.revokeObjectURL(url);
            canvas.toBlob((blob) => save(blob, "typea-series.png"), "image/png");
        };
        image.src = url;
    }

    return {why_not, draw, save_svg, save_png};
})();

if (typeof module === "object") {
    module.exports = typea_picture;
}
