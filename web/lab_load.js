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

// The loader; its functions() gives a promise of the lab's functions, and
// its ready() whether that promise has settled.
export function create(document, window, contract) {
    let loading = null;
    let settled = false;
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
            loading ??= script_bytes().then((bytes) => open_lab(WebAssembly.compile(bytes), contract)).finally(() => {
                settled = true;
            });
            return loading;
        },
        // Whether the lab's functions are there (or have failed to come).
        ready: () => settled,
    };
}

// What the page says where the lab's results would be, when it could not
// be loaded, or while it comes.
export const lab_failed = "计算模块（typea-lab.js）未能载入，无法计算这部分结果：请检查网络后重新载入页面。对话不受影响。";
export const lab_slow = "计算模块正在载入……";

// The lab's functions for a panel (functions(): their promise, with
// functions.ready() when the page knows whether it has settled): say(text)
// says lab_slow while they load, lab_failed when they cannot be had (then
// null).
export async function lab_for(functions, say) {
    if (functions.ready?.() === false) {
        say(lab_slow);
    }
    try {
        return await functions();
    } catch {
        say(lab_failed);
        return null;
    }
}
