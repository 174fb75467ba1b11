// The lab's part of the page, loaded once the dialogue's first prompt is
// drawn (or when first needed, if sooner): its script, typea-lab.js
// (lab_page.js and what it imports, with the lab's module), which the build
// makes beside the page's own: a script, not a fetch, so that a page opened
// from its folder loads it too; the service worker keeps it offline. The
// script hands its part over through the one global it sets,
// typea_lab_module, which is taken and removed at once. Nothing waits for
// it but what it shows: the dialogue goes on while it loads, and where it
// cannot be loaded, the page says so where its results would be
// (lab_said.js).

// The loader: parts() gives a promise of the lab's part (lab_page.js's
// exports), functions() one of the lab's functions, and ready() whether
// that has settled.
export function create(document, window) {
    let part = null;
    let functions = null;
    let settled = false;
    return {
        parts() {
            part ??= new Promise((resolve, reject) => {
                const script = document.createElement("script");
                script.src = "typea-lab.js";
                script.onload = () => {
                    const loaded = window.typea_lab_module;
                    delete window.typea_lab_module;
                    script.remove();
                    if (typeof loaded?.open !== "function") {
                        reject(new Error("typea-lab.js holds no lab"));
                        return;
                    }
                    resolve(loaded);
                };
                script.onerror = () => {
                    script.remove();
                    reject(new Error("typea-lab.js could not be loaded"));
                };
                document.head.append(script);
            });
            return part;
        },
        functions() {
            functions ??= this.parts().then((lab) => lab.open()).finally(() => {
                settled = true;
            });
            return functions;
        },
        ready: () => settled,
    };
}
