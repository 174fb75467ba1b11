// The Monte Carlo method beside the GUM's result (蒙特卡洛法（JCGM 101）),
// under indirect measurement's lines: a button that propagates the inputs'
// distributions through the formula (the lab's monte_carlo, in a worker of
// its own, typea-worker.js, so that the page never waits on it: the count
// of draws shows as they are made, and 停止 ends it), with the seed shown
// and kept in its field, so that the same seed gives the same lines; then
// y and u(y), the symmetric and the shortest 95 % coverage intervals, M,
// and whether the GUM's result is validated (JCGM 101, 8), each a line
// that can be copied; and a histogram of the values with the GUM's normal
// curve over it and both intervals marked. Where the browser runs no
// worker (a page opened from its folder), the draw runs in the page.
// Every number is the program's; the page draws the curve alone.
import { copy_line } from "./copy_line.js";
import { draw_histogram } from "./mc_picture.js";
import { open_storage } from "./storage.js";

// The seed shown, the tab's own: a reload of the tab shows it again.
const seed_key = "typea.mc.seed";

// container: an element for the panel; functions(): a promise of the lab's
// functions (for the run without a worker).
export function create(document, window, container, functions) {
    const run_button = document.createElement("button");
    run_button.type = "button";
    run_button.textContent = "蒙特卡洛法（JCGM 101）";
    const seed_label = document.createElement("label");
    const seed = document.createElement("input");
    seed.type = "text";
    seed.inputMode = "numeric";
    seed.id = "mc-seed";
    seed.size = 10;
    const tab = open_storage(window).session;
    seed.value = tab.get(seed_key) ?? String(Math.floor(Math.random() * 1e9));
    tab.set(seed_key, seed.value);
    seed.addEventListener("input", () => tab.set(seed_key, seed.value));
    seed_label.append("种子 ", seed);
    const stop = document.createElement("button");
    stop.type = "button";
    stop.textContent = "停止";
    stop.hidden = true;
    const status = document.createElement("p");
    status.className = "note";
    status.setAttribute("role", "status");
    const lines = document.createElement("ul");
    lines.id = "mc-lines";
    const picture = document.createElement("div");
    picture.id = "mc-picture";
    const controls = document.createElement("div");
    controls.className = "lab-inputs";
    controls.append(run_button, " ", seed_label, " ", stop);
    container.replaceChildren(controls, status, lines, picture);
    container.hidden = true;

    let request = null; // {formula, quantities, unit, used: the symbols the formula uses}
    let worker = null;
    let refused = false; // (the browser would not run the worker: draws in the page from then on)
    let running = 0;

    function end_run() {
        running = 0;
        stop.hidden = true;
        run_button.disabled = false;
    }

    function stop_worker() {
        worker?.terminate();
        worker = null;
    }

    // (seed: the one the draws were made from, as it was sent; quantities:
    // as sent, each with ν its own (a fitted line's) or NaN (n − 1 of its
    // readings, if it has any).)
    function show_answer(a, unit, seed_sent, quantities) {
        end_run();
        if (a.fault !== "") {
            status.textContent = "";
            lines.replaceChildren(copy_line(document, `蒙特卡洛法：${a.fault}`));
            picture.replaceChildren();
            return;
        }
        const u_ = unit === "" ? "" : ` ${unit}`;
        const fitted = (q) => !Number.isNaN(q.freedom);
        const freedom = (q) => (fitted(q) ? q.freedom : q.count >= 2 ? q.count - 1 : Infinity);
        const out = [];
        if (a.u_defined) {
            out.push(`蒙特卡洛法：${a.name} = ${a.y_text}${u_}，u(${a.name}) = ${a.u_text}${u_}`);
        } else {
            const culprit = quantities.find((q) => q.symbol === a.undefined_symbol);
            const why = culprit !== undefined && fitted(culprit) ? `是直线拟合的结果，只有 ${culprit.freedom + 2} 个点`
                : "只有两三个测量值";
            out.push(`蒙特卡洛法：量 ${a.undefined_symbol} ${why}，它的 t 分布（ν ≤ 2）没有有限的方差` +
                     `（JCGM 101 6.4.9）：u(${a.name}) 没有定义，下面只给出仍有定义的结果。` +
                     (a.y_text === "" ? "" : `${a.name} 的平均值 = ${a.y_text}${u_}`));
        }
        out.push(`95% 包含区间（概率对称）：[${a.low_text}, ${a.high_text}]${u_}`,
                 `95% 最短包含区间：[${a.shortest_low_text}, ${a.shortest_high_text}]${u_}`,
                 `抽样次数 M = ${a.trials}（种子 ${seed_sent}）` +
                 (!a.u_defined ? "：固定次数" : a.stable ? "：u 的两位有效数字已稳定（JCGM 101 7.9）" : "：已到上限，尚未稳定"));
        const dropped = a.undefined_draws > 0n;
        if (dropped) {
            out.push(`有 ${a.undefined_draws} 次抽样中公式没有定义（例如负数开方），已略去：上面的结果只是公式有定义的` +
                     "那部分抽样的分布，应先检查公式和各量。");
        }
        if (a.gum_low_text !== "") {
            out.push(`GUM 的结果：[${a.gum_low_text}, ${a.gum_high_text}]${u_}（k = ${a.gum_k}）；` +
                     `d_low = ${a.d_low}，d_high = ${a.d_high}，δ = ${a.tolerance}：` +
                     (a.validated ? "GUM 的结果通过验证（JCGM 101 8.1）"
                      : `GUM 的结果未通过验证（JCGM 101 8.1）${dropped ? "" : "，应以蒙特卡洛法的结果为准"}。原因可能是公式在` +
                        "各量的分布范围内弯曲，也可能是测量次数少：那时 t 分布的尾部比 GUM 的近似更宽。"));
        }
        if (a.u_defined && quantities.some((q) => freedom(q) <= 4)) {
            out.push("有的量自由度 ν ≤ 4（只测了 4 或 5 次，或是 5、6 个点的直线拟合结果）：公式若不是线性的，" +
                     "Y 的方差可能不存在，u 会随种子变化；" +
                     "可换几个种子比较，或以包含区间为准。");
        }
        if (quantities.some((q) => !fitted(q) && q.count >= 4)) {
            out.push("n 次测量的量按 t 分布（ν = n − 1）抽样：n 小时它的标准差 √((n−1)/(n−3))·s/√n 大于 u_A = s/√n，" +
                     "因此蒙特卡洛法的 u 可能大于 GUM 的 u_C。");
        }
        lines.replaceChildren(...out.map((text) => copy_line(document, text)));
        status.textContent = "";
        draw_histogram(document, picture, a);
    }

    async function start() {
        if (request === null || running !== 0) {
            return;
        }
        const number = Number(seed.value.trim());
        if (seed.value.trim() === "" || !Number.isSafeInteger(number) || number < 0) {
            status.textContent = "种子应是非负整数。";
            return;
        }
        const args = {formula: request.formula, quantities: request.quantities, seed: number, least: 0};
        const unit = request.unit;
        const sent = String(number);
        // (What the notes under the lines speak of: the quantities in the formula.)
        const quantities = request.quantities.filter((q) => request.used.includes(q.symbol));
        running = 1;
        run_button.disabled = true;
        lines.replaceChildren();
        picture.replaceChildren();
        status.textContent = "蒙特卡洛法：正在抽样……";
        // (No worker here: the draw in the page, after this is drawn.)
        const in_the_page = async () => {
            const f = await functions();
            window.setTimeout(() => show_answer(f.monte_carlo(args), unit, sent, quantities), 50);
        };
        try {
            worker ??= refused ? null : new window.Worker("typea-worker.js");
        } catch {
            worker = null;
        }
        if (worker === null) {
            await in_the_page();
            return;
        }
        stop.hidden = false;
        worker.onmessage = (event) => {
            const {progress, answer, failed} = event.data;
            if (progress !== undefined) {
                status.textContent = `蒙特卡洛法：已抽样 ${progress} 次……`;
            } else if (answer !== undefined) {
                if (BigInt(answer.trials) > 2000000n) {
                    stop_worker(); // (its module's memory grew for the run: 80 MB, given back with the worker)
                }
                show_answer(answer, unit, sent, quantities);
            } else {
                end_run();
                status.textContent = `蒙特卡洛法没能完成（${failed}）。`;
            }
        };
        worker.onerror = (event) => {
            // (A worker the browser refuses only once it starts, such as
            // one whose script it will not load: the draw in the page.)
            event.preventDefault();
            stop_worker();
            refused = true;
            stop.hidden = true;
            in_the_page();
        };
        worker.postMessage(args);
    }

    run_button.onclick = start;
    stop.onclick = () => {
        stop_worker();
        end_run();
        status.textContent = "蒙特卡洛法：已停止。";
    };

    return {
        // The formula's GUM result is there (request: {formula, quantities,
        // unit, used}), or not (null): the panel shows, or goes; what it showed
        // goes when the request changes.
        show(next) {
            const same = JSON.stringify(next) === JSON.stringify(request);
            if (same) {
                return;
            }
            if (running !== 0) {
                stop_worker();
                end_run();
            }
            request = next;
            container.hidden = next === null;
            lines.replaceChildren();
            picture.replaceChildren();
            status.textContent = "";
        },
    };
}
