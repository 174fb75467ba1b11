// The lab's module, loaded into the page once the dialogue's first prompt
// shows (or when first needed, if sooner): its script, typea-lab.js, which
// the build makes beside the page's own (a script, not a fetch, so that a
// page opened from its folder loads it too; the service worker keeps it
// offline), holds the module's bytes as a string, the low byte of each
// character (bundle-page.mjs); the script hands it over through the one
// global it sets, typea_lab_module, which is taken and removed at once.
// Nothing waits for it but the results it computes: the dialogue goes on
// while it loads, and where it cannot be loaded, the page says so where its
// results would be.
import { open_lab } from "./lab.js";

// How long the lab may take before the page says it is still loading.
const slow_ms = 4000;

export function create(document, window, contract) {
    let loading = null;
    const script_bytes = () => new Promise((resolve, reject) => {
        const script = document.createElement("script");
        script.src = "typea-lab.js";
        script.onload = () => {
            const text = window.typea_lab_module?.default;
            delete window.typea_lab_module;
            script.remove();
            if (typeof text !== "string") {
                reject(new Error("typea-lab.js holds no module"));
                return;
            }
            const bytes = new Uint8Array(text.length);
            for (let i = 0; i < text.length; ++i) {
                bytes[i] = text.charCodeAt(i) & 0xff;
            }
            resolve(bytes);
        };
        script.onerror = () => {
            script.remove();
            reject(new Error("typea-lab.js could not be loaded"));
        };
        document.head.append(script);
    });
    return {
        // A promise of the lab's functions (lab.js), loaded once.
        functions() {
            loading ??= script_bytes().then((bytes) => open_lab(WebAssembly.compile(bytes), contract));
            return loading;
        },
        // Calls still(), once, when the lab has not come within a few
        // seconds of being asked for.
        when_slow(still) {
            const timer = window.setTimeout(still, slow_ms);
            this.functions().then(() => window.clearTimeout(timer), () => window.clearTimeout(timer));
        },
    };
}

// What the page says where the lab's results would be, when it could not
// be loaded, or is slow to come.
export const lab_failed = "计算模块（typea-lab.js）未能载入，无法计算这部分结果：请检查网络后重新载入页面。对话不受影响。";
export const lab_slow = "计算模块正在载入……";
