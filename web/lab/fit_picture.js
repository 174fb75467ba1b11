// The picture of paired readings and the straight line fitted through them
// (the lab's line_fit): y against x, each pair as a point, the line
// y = a + b·x across the x range of the points, axes in the readings' own
// units with their names as the panel gives them ("symbol / unit"); or, at
// a button, the same picture of the residuals y − (a + b·x) against x with
// a zero line. As SVG, with a title and a description (the line's
// equation) for screen readers; saved as PNG or SVG; laid out for the
// width it has, and again when that changes (create: the view). Where the
// answer allows none (why_no_fit), a line that says why instead.
//
// The geometry (fit_layout) is computed apart from the drawing, from plain
// numbers, so that it can be checked without a browser: for any answer
// that why_no_fit lets be drawn it returns finite coordinates inside the
// plot and on each axis 2 to 12 ticks whose labels are distinct and
// increasing, exact decimals from the lab's functions (picture.js's value
// axis, which neither overflows near ±1.8e308 nor divides the readings
// finer than their last places). Readings equal to within their last
// places (equal y, residuals of a line through every point) are drawn flat.
//
// A fit by another model (the lab's model_fit: through the origin,
// weighted, York's, a polynomial, a formula) is drawn the same way
// (model_layout, draw_model): the points with their error bars where u(y)
// or u(x) are given, the fitted curve through the answer's own points of
// it (curve_x, curve_y; broken where the formula has no value), or its
// residuals y − f(x), the weighted ones (y − f(x))/u(y) for a weighted fit.
import { button_of } from "./button.js";
import { axes_of, colours, difference, element_in, legend_rows, mapping, picture_view, plot_box, plot_svg,
         scale_of, size_for, text_width, ulp_of, with_margin, x_ticks_of } from "./picture.js";

const largest = Number.MAX_VALUE;
const saved_size = size_for(640);
let drawn = 0; // pictures drawn, for their ids

// Why an answer of line_fit gives no picture (one line, its end
// included), or null when it gives one: the lab's fault, too few points,
// or a number that is not finite (a reading, a residual, a or b).
export function why_no_fit(answer) {
    if (answer === null || answer === undefined) {
        return "没有拟合结果，不画图。";
    }
    if (answer.fault !== "") {
        return `不画图：${answer.fault}`;
    }
    const {x, y, residuals} = answer;
    if (x.length < 2) {
        return `拟合结果只有 ${x.length} 个点，不画图。`;
    }
    if (y.length !== x.length || residuals.length !== x.length) {
        return "拟合结果的 x、y 和残差个数不一，不画图。";
    }
    for (const [what, values] of [["x", x], ["y", y], ["残差", residuals]]) {
        const i = values.findIndex((v) => !Number.isFinite(v));
        if (i >= 0) {
            return `第 ${i + 1} 个点的${what}不是有限数，不画图。`;
        }
    }
    if (!Number.isFinite(answer.a) || !Number.isFinite(answer.b)) {
        return "拟合直线的截距 a 或斜率 b 不是有限数，不画图。";
    }
    return null;
}

// The least and the greatest of values, and where they are.
function extent(values) {
    let low = 0;
    let high = 0;
    for (let i = 1; i < values.length; ++i) {
        low = values[i] < values[low] ? i : low;
        high = values[i] > values[high] ? i : high;
    }
    return {low: values[low], high: values[high], at_low: low, at_high: high};
}

// The line's height at point i's x, y_i − r_i (the lab's residual, from
// its fit as it computed it, closer than a + b·x of the rounded a and b
// can tell where x is large next to its spread), as a double; beyond the
// double range, the largest one of its sign.
function line_at(answer, i) {
    const v = answer.y[i] - answer.residuals[i];
    return Number.isFinite(v) ? v : Math.sign(answer.y[i] / 2 - answer.residuals[i] / 2) * largest;
}

// The line's equation as the lab wrote a and b (six significant digits).
export function equation_of(answer) {
    if (!("a_text" in answer) || !("b_text" in answer)) {
        return "y = a + b·x";
    }
    const b = answer.b_text;
    return `y = ${answer.a_text} ${b.startsWith("-") ? `− ${b.slice(1)}` : `+ ${b}`}·x`;
}

function clipped(x1, y1, x2, y2, plot) {
    let t1 = 0;
    let t2 = 1;
    const dy = y2 - y1;
    for (const [edge, sign] of [[plot.top, 1], [plot.bottom, -1]]) {
        // Inside: sign·(y − edge) ≥ 0.
        const at_start = sign * (y1 - edge);
        const along = sign * dy;
        if (along === 0) {
            if (at_start < 0) {
                return null;
            }
        } else if (along > 0) {
            t1 = Math.max(t1, -at_start / along);
        } else {
            t2 = Math.min(t2, -at_start / along);
        }
    }
    if (t1 > t2) {
        return null;
    }
    const y_at = (t) => Math.min(plot.bottom, Math.max(plot.top, t === 0 ? y1 : t === 1 ? y2 : y1 + t * dy));
    return {x1: x1 + t1 * (x2 - x1), y1: y_at(t1), x2: x1 + t2 * (x2 - x1), y2: y_at(t2)};
}

// The drawing's geometry from line_fit's answer (one that why_no_fit lets
// be drawn), for a picture of the given size, of the points and the line
// or (residuals) of the residuals and the zero line: the legend above the
// plot (equation: the line's, as the panel writes it), the plot's box,
// where each point lies, the line's two ends (cut to the plot) or the zero
// line's height, each axis's ends (x_axis, y_axis: {low, high}, values)
// and ticks ({x, label, label_x} across, {y, label} up).
export function fit_layout(answer, decimals, size = saved_size, {residuals = false, equation = ""} = {}) {
    const xs = answer.x;
    const ys = residuals ? answer.residuals : answer.y;
    const n = xs.length;
    const {width, height} = size;
    const across = extent(xs);
    const ends = [across.at_low, across.at_high];

    // Up the picture: the readings and the line's ends, or the residuals
    // and zero. Equal to within what the readings' last places and the
    // arithmetic can tell, they are drawn flat (around their middle, or
    // around zero: the residuals of a line through every point).
    let {low, high} = extent(ys);
    const readings = extent(answer.y);
    let magnitude = Math.max(Math.abs(readings.low), Math.abs(readings.high));
    if (residuals) {
        low = Math.min(low, 0);
        high = Math.max(high, 0);
    } else {
        for (const i of ends) {
            const v = line_at(answer, i);
            low = Math.min(low, v);
            high = Math.max(high, v);
            magnitude = Math.max(magnitude, Math.abs(v));
        }
    }
    const noise = (16 + 2 * n) * ulp_of(magnitude);
    const flat = high / 2 - low / 2 <= noise;
    [low, high] = with_margin(low, high, residuals ? 0 : low / 2 + high / 2, magnitude, noise);

    // The legend above the plot; the y axis's ticks at least 30 px apart,
    // room on the left for their longest label; the x axis's below.
    const items = residuals
        ? [{kind: "point", text: "残差 y − (a + b·x)"}, {kind: "line", text: "零线"}]
        : [{kind: "point", text: "测量点"}, {kind: "line", text: "拟合直线"}];
    if (!residuals && equation !== "" && 16 + text_width(equation) <= width - 16) {
        items.push({kind: "text", text: equation});
    }
    const legend = legend_rows(items, width);
    const {axis: y_axis, plot} = plot_box(legend, width, height, low, high, decimals);
    const x = x_ticks_of(across.low, across.high, decimals, plot, width);

    const y_scaled = mapping(y_axis, plot.bottom, plot.top);
    const y_of = (v) => Math.min(plot.bottom, Math.max(plot.top, y_scaled(v)));
    const x_of = (v) => Math.min(plot.right, Math.max(plot.left, x.x_of(v)));
    // The line's height at point i's x, in pixels (not clamped): the
    // point's, less its residual's.
    const line_y = (i) => y_scaled(answer.y[i]) + ((answer.residuals[i] * scale_of(y_axis.low, y_axis.high)) /
                                                     difference(y_axis.low, y_axis.high)) * (plot.bottom - plot.top);

    return {
        width, height, plot, flat, residuals, legend: legend.items,
        x_axis: {low: x.axis.low, high: x.axis.high},
        y_axis: {low: y_axis.low, high: y_axis.high},
        x_ticks: x.ticks,
        y_ticks: y_axis.ticks.map((t) => ({y: y_of(t.value), label: t.label})),
        marks: Array.from(xs, (v, i) => ({x: x_of(v), y: y_of(ys[i])})),
        line: residuals ? null : clipped(x_of(across.low), line_y(ends[0]), x_of(across.high), line_y(ends[1]), plot),
        zero_y: residuals ? y_of(0) : null,
    };
}

// The SVG of an answer that why_no_fit lets be drawn, at the given size, of
// the line (or, residuals, of the residuals); labels: {x_label,
// y_label, equation} as the panel gives them; ids get `id` in front. Its
// colours are the saved picture's, as attributes, so that a saved picture
// keeps them; each part has a class by which the page's style gives it the
// page's colours instead.
export function draw_fit(document, answer, decimals, labels, id, size = saved_size, residuals = false) {
    const element = (...args) => element_in(document, ...args);
    const equation = labels.equation || equation_of(answer);
    const x_name = labels.x_label || "x";
    const y_name = residuals ? `残差（${labels.y_label || "y"}）` : labels.y_label || "y";
    const g = fit_layout(answer, decimals, size, {residuals, equation});
    const {width, height, plot} = g;
    const n = answer.x.length;
    const svg = plot_svg(element, width, height, id);
    svg.append(
        element("title", {id: `${id}-title`}, residuals ? "直线拟合的残差图" : "直线拟合图"),
        element("desc", {id: `${id}-desc`},
                `共 ${n} 个点，最小二乘拟合直线 ${equation}。横轴 ${x_name}，纵轴 ${y_name}。` +
                (residuals ? "图中各点为各点的残差 y − (a + b·x)，横线为零线。"
                           : "图中各点为测量点，直线为拟合直线。")),
        element("rect", {class: "background", width, height, fill: colours.background}));

    // The line (or the zero line) under the points.
    if (g.line !== null) {
        svg.append(element("line", {class: "line", ...g.line, stroke: colours.mean, "stroke-width": 2}));
    }
    if (g.zero_y !== null) {
        svg.append(element("line", {class: "line", x1: plot.left, x2: plot.right, y1: g.zero_y, y2: g.zero_y,
                                    stroke: colours.mean, "stroke-width": 2}));
    }

    // The axes, their ticks and names.
    svg.append(...axes_of(element, g, x_name, y_name));

    // The points; the legend above the plot.
    svg.append(points_of(element, g.marks, n), legend_of(element, g.legend));
    return svg;
}

// The points' marks, n of them (smaller where there are many).
function points_of(element, marks, n) {
    const points = element("g", {class: "points", fill: colours.point});
    const r = n <= 100 ? 3.5 : 2.5;
    for (const mark of marks) {
        points.append(element("circle", {cx: mark.x, cy: mark.y, r}));
    }
    return points;
}

// The legend's items: a point, a line or an error bar beside its text, or
// a text alone.
function legend_of(element, items) {
    const legend = element("g", {class: "legend", fill: colours.text});
    for (const item of items) {
        const {x, y} = item;
        if (item.kind === "point") {
            legend.append(element("circle", {class: "key-point", cx: x + 12, cy: y - 4, r: 3.5, fill: colours.point}));
        } else if (item.kind === "line") {
            legend.append(element("line", {class: "key-line", x1: x, x2: x + 24, y1: y - 4, y2: y - 4,
                                           stroke: colours.mean, "stroke-width": 2}));
        } else if (item.kind === "bar") {
            legend.append(element("line", {class: "key-bar", x1: x + 12, x2: x + 12, y1: y - 11, y2: y + 3,
                                           stroke: colours.point, "stroke-width": 1}));
        }
        legend.append(element("text", {x: item.kind === "text" ? x : x + 30, y}, item.text));
    }
    return legend;
}

// Why an answer of model_fit gives no picture (one line), or null: the
// lab's fault, too few points, a number that is not finite.
export function why_no_model(answer) {
    if (answer === null || answer === undefined) {
        return "没有拟合结果，不画图。";
    }
    if (answer.fault !== "") {
        return `不画图：${answer.fault}`;
    }
    const {x, y, residuals} = answer;
    if (x.length < 2) {
        return `拟合结果只有 ${x.length} 个点，不画图。`;
    }
    const shown = answer.weighted ? answer.weighted_residuals : residuals;
    if (y.length !== x.length || residuals.length !== x.length || shown.length !== x.length ||
        answer.u_y.length !== x.length || answer.u_x.length !== x.length ||
        answer.curve_y.length !== answer.curve_x.length) {
        return "拟合结果的 x、y 和残差个数不一，不画图。";
    }
    for (const [what, values] of [["x", x], ["y", y], ["残差", shown], ["u(y)", answer.u_y], ["u(x)", answer.u_x]]) {
        const i = values.findIndex((v) => !Number.isFinite(v));
        if (i >= 0) {
            return `第 ${i + 1} 个点的${what}不是有限数，不画图。`;
        }
    }
    if (answer.curve_x.some((v) => !Number.isFinite(v))) {
        return "拟合曲线的 x 不是有限数，不画图。";
    }
    return null;
}

// The least and the greatest of values v_i − d_i and v_i + d_i (deviations:
// none, or one a value), finite ones only.
function spread(values, deviations = null) {
    let low = Infinity;
    let high = -Infinity;
    values.forEach((v, i) => {
        const d = deviations === null ? 0 : deviations[i];
        for (const w of [v - d, v + d]) {
            if (Number.isFinite(w)) {
                low = Math.min(low, w);
                high = Math.max(high, w);
            }
        }
    });
    return {low, high};
}

// The drawing's geometry from model_fit's answer (one that why_no_model
// lets be drawn), for a picture of the given size, of the points and the
// curve, or (residuals) of the residuals and the zero line: the legend, the
// plot's box, where each point lies, its error bars ({x1, y1, x2, y2},
// cut to the plot), the curve's pieces (lists of {x, y}, cut to the plot),
// the zero line's height, each axis's ends and ticks (as fit_layout's).
export function model_layout(answer, decimals, size = saved_size, {residuals = false} = {}) {
    const xs = answer.x;
    const n = xs.length;
    const ys = residuals ? (answer.weighted ? answer.weighted_residuals : answer.residuals) : answer.y;
    const {width, height} = size;
    const bars = !residuals;

    // Across: the points (with their u(x)) and the curve; up: the points
    // (with their u(y)) and the curve's values, or the residuals and zero.
    const across = spread([...xs, ...answer.curve_x], bars ? [...answer.u_x, ...answer.curve_x.map(() => 0)] : null);
    const x_magnitude = Math.max(Math.abs(across.low), Math.abs(across.high));
    const x_noise = (16 + 2 * n) * ulp_of(x_magnitude);
    const [x_low, x_high] = with_margin(across.low, across.high, across.low / 2 + across.high / 2, x_magnitude, x_noise);
    let {low, high} = spread(ys, bars ? answer.u_y : null);
    if (residuals) {
        low = Math.min(low, 0);
        high = Math.max(high, 0);
    } else {
        const curve = spread(answer.curve_y);
        low = Math.min(low, curve.low);
        high = Math.max(high, curve.high);
    }
    const magnitude = Math.max(Math.abs(low), Math.abs(high));
    const noise = (16 + 2 * n) * ulp_of(magnitude);
    const flat = high / 2 - low / 2 <= noise;
    [low, high] = with_margin(low, high, residuals ? 0 : low / 2 + high / 2, magnitude, noise);

    const items = residuals
        ? [{kind: "point", text: answer.weighted ? "加权残差 (y − f(x))/u(y)" : "残差 y − f(x)"},
           {kind: "line", text: "零线"}]
        : [{kind: "point", text: "测量点"}, {kind: "line", text: "拟合曲线"}];
    const with_bars = bars && [...answer.u_y, ...answer.u_x].some((u) => u > 0);
    if (with_bars) {
        items.push({kind: "bar", text: "误差棒 ±u"});
    }
    const legend = legend_rows(items, width);
    const {axis: y_axis, plot} = plot_box(legend, width, height, low, high, decimals);
    const x = x_ticks_of(x_low, x_high, decimals, plot, width);

    const y_scaled = mapping(y_axis, plot.bottom, plot.top);
    const y_of = (v) => Math.min(plot.bottom, Math.max(plot.top, y_scaled(v)));
    const x_of = (v) => Math.min(plot.right, Math.max(plot.left, x.x_of(v)));
    const error_bars = [];
    if (with_bars) {
        xs.forEach((v, i) => {
            const [u_x, u_y] = [answer.u_x[i], answer.u_y[i]];
            if (u_y > 0) {
                error_bars.push({x1: x_of(v), x2: x_of(v), y1: y_of(ys[i] - u_y), y2: y_of(ys[i] + u_y)});
            }
            if (u_x > 0) {
                error_bars.push({x1: x_of(v - u_x), x2: x_of(v + u_x), y1: y_of(ys[i]), y2: y_of(ys[i])});
            }
        });
    }
    // The curve, in pieces between the points where it has no value.
    const curve = [];
    if (!residuals) {
        let piece = [];
        answer.curve_x.forEach((v, i) => {
            const w = answer.curve_y[i];
            if (Number.isFinite(w)) {
                piece.push({x: x_of(v), y: y_of(w)});
            } else if (piece.length > 0) {
                curve.push(piece);
                piece = [];
            }
        });
        if (piece.length > 0) {
            curve.push(piece);
        }
    }

    return {
        width, height, plot, flat, residuals, legend: legend.items,
        x_axis: {low: x.axis.low, high: x.axis.high},
        y_axis: {low: y_axis.low, high: y_axis.high},
        x_ticks: x.ticks,
        y_ticks: y_axis.ticks.map((t) => ({y: y_of(t.value), label: t.label})),
        marks: Array.from(xs, (v, i) => ({x: x_of(v), y: y_of(ys[i])})),
        bars: error_bars,
        curve,
        zero_y: residuals ? y_of(0) : null,
    };
}

// The SVG of a model_fit answer that why_no_model lets be drawn (as
// draw_fit's; labels: {x_label, y_label, equation}, the equation the
// model's as the panel writes it).
export function draw_model(document, answer, decimals, labels, id, size = saved_size, residuals = false) {
    const element = (...args) => element_in(document, ...args);
    const x_name = labels.x_label || "x";
    const y_name = residuals ? (answer.weighted ? `加权残差（${labels.y_label || "y"}）` : `残差（${labels.y_label || "y"}）`)
                             : labels.y_label || "y";
    const g = model_layout(answer, decimals, size, {residuals});
    const {width, height, plot} = g;
    const n = answer.x.length;
    const svg = plot_svg(element, width, height, id);
    svg.append(
        element("title", {id: `${id}-title`}, residuals ? "拟合的残差图" : "曲线拟合图"),
        element("desc", {id: `${id}-desc`},
                `共 ${n} 个点，最小二乘拟合 ${labels.equation || "y = f(x)"}。横轴 ${x_name}，纵轴 ${y_name}。` +
                (residuals ? `图中各点为各点的${answer.weighted ? "加权残差 (y − f(x))/u(y)" : "残差 y − f(x)"}，横线为零线。`
                           : `图中各点为测量点${g.bars.length > 0 ? "（带 ±u 的误差棒）" : ""}，曲线为拟合曲线。`)),
        element("rect", {class: "background", width, height, fill: colours.background}));

    if (g.zero_y !== null) {
        svg.append(element("line", {class: "line", x1: plot.left, x2: plot.right, y1: g.zero_y, y2: g.zero_y,
                                    stroke: colours.mean, "stroke-width": 2}));
    }
    for (const piece of g.curve) {
        svg.append(element("polyline", {class: "line curve", fill: "none", stroke: colours.mean, "stroke-width": 2,
                                        points: piece.map((q) => `${q.x},${q.y}`).join(" ")}));
    }
    svg.append(...axes_of(element, g, x_name, y_name));
    if (g.bars.length > 0) {
        const bars = element("g", {class: "bars", stroke: colours.point, "stroke-width": 1});
        for (const bar of g.bars) {
            bars.append(element("line", bar));
        }
        svg.append(bars);
    }
    svg.append(points_of(element, g.marks, n), legend_of(element, g.legend));
    return svg;
}

// The picture of a fit, in section (an empty element of the panel's):
// laid out for the width it has, and again when that changes; a button
// turns it to the residuals and back; others save it at the usual size and
// colours; or the line that says why there is none.
export function create(document, section) {
    section.classList.add("fit-picture");
    const view = picture_view(document, section, size_for);
    let residuals = false; // the view chosen, kept as the data change

    // The picture of answer (one why_no_fit lets be drawn, or, drawn by
    // draw_model, why_no_model), with its own turn between the line and
    // the residuals.
    function picture_of(answer, decimals, labels, draw = draw_fit) {
        const picture = {labels: {...labels}, residuals};
        const drawn_as = (id, size) =>
            draw(document, answer, decimals, picture.labels, id, size, picture.residuals);
        const turn = button_of(document, picture.residuals ? "拟合图" : "残差图", () => {
            picture.residuals = !picture.residuals;
            residuals = picture.residuals;
            turn.textContent = picture.residuals ? "拟合图" : "残差图";
            view.lay_out(true);
        });
        return {draw: (size) => drawn_as(`fit-${++drawn}`, size),
                saved: () => drawn_as(`fit-${++drawn}-saved`, saved_size), name: "typea-fit", first: [turn]};
    }

    return {
        // The picture of line_fit's answer; labels: {x_label, y_label,
        // equation} ("m / kg", "l / cm", "y = 0.52 + 1.98·x"; empty: "x",
        // "y", the equation from the lab's a and b); functions(): a promise
        // of the lab's functions, whose decimals label the axes.
        show(answer, labels = {}, functions) {
            // (The same picture again, as a field's change after its input
            // asks for: left as it is, so that a click on its buttons, which
            // that change comes with, is not lost with them.)
            const why = why_no_fit(answer);
            const same = JSON.stringify([labels, why ?? [answer.a_text, answer.b_text,
                                                          ...[answer.x, answer.y, answer.residuals].map((v) => Array.from(v))]]);
            return view.show({why, functions, same, make: (decimals) => picture_of(answer, decimals, labels)});
        },

        // The picture of model_fit's answer (labels as show's, the
        // equation the model's).
        show_model(answer, labels = {}, functions) {
            const why = why_no_model(answer);
            const same = JSON.stringify([labels, why ?? [answer.parameters.map((row) => row.line), answer.weighted,
                                                          ...["x", "y", "u_y", "u_x", "residuals", "curve_y"]
                                                              .map((name) => Array.from(answer[name]))]]);
            return view.show({why, functions, same,
                              make: (decimals) => picture_of(answer, decimals, labels, draw_model)});
        },

        hide: view.hide,
    };
}
