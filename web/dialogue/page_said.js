// What the page says under the dialogue and above it, as texts built from
// plain values: a browser that cannot run the program, what the storage
// keeps, anything that went wrong in the page, and the lines the program
// never read. No DOM: page.js puts them in their places.

// Where this browser cannot run WebAssembly: what to use instead.
export const refused_text = "此浏览器不能运行本程序：它不支持或不允许 WebAssembly。请换用较新的 Chrome、Edge、" +
                            "Firefox 或 Safari（2021 年以后的版本），或在电脑上运行 typea 程序本身（Windows 的 " +
                            "typea.exe，Linux 的 typea）。";

// Storage that keeps nothing, nothing of the tab's own, or refused a write:
// with what a reload then keeps.
const storage_texts = {
    refused: "此浏览器不让本页保存数据（隐私窗口、存储空间已满，或不允许本页保存）：重新载入页面后，已输入的数据将会丢失。",
    tab: "此浏览器不让本页为这个标签页保存数据：重新载入页面后，本页不会自动回到这次测量（没有结束的测量可以在列出时点“继续”接着做）。",
    full: "此浏览器没能保存刚才的数据（存储空间已满，或不允许本页保存）：重新载入页面后，没有保存的部分将会丢失。",
};

// What the storage refused as the page started: "refused" (it keeps
// nothing: usable, localStorage, fails), "tab" (nothing of the tab's own:
// tab_usable, sessionStorage, fails) or null.
export const storage_from_start = (usable, tab_usable) => (!usable ? "refused" : !tab_usable ? "tab" : null);

// What the storage note says (null: storage keeps all), from what was
// refused from the start and whether a write was refused since the run
// began.
export function storage_trouble(from_start, refused_now) {
    const trouble = from_start === "refused" ? "refused" : refused_now ? "full" : from_start;
    return trouble === null ? null : storage_texts[trouble];
}

// Anything that went wrong in the page (errors, each once, in the order
// they came), said with what a reload keeps: the first few, and how many
// more, so that a page that keeps failing does not grow a wall of text.
// What a reload keeps is the dialogue's run, as the storage note says
// (trouble: storage_trouble's); each panel says of its own inputs where
// storage failed them.
export function problem_text(errors, trouble) {
    const shown = errors.length <= 5 ? errors.join("；") : `${errors.slice(0, 5).join("；")}；另有 ${errors.length - 5} 个错误`;
    return `页面出错（${shown}）。请重新载入页面` +
           `${trouble === null ? "：这次测量已输入的数据会保留" : "（见下面关于保存的说明）"}。`;
}

// The lines entered after the program had all it asked for (line.js's
// unread): "" when there are none.
export function unread_note(unread) {
    if (unread.length === 0) {
        return "";
    }
    return `程序已读到它要的全部数据：其后输入的 ${unread.length} 行没有读取（` +
           `${unread.slice(0, 3).map((text) => text.trim()).join("，")}${unread.length > 3 ? "……" : ""}）。`;
}
