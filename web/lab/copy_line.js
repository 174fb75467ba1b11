// A line of a result that can be copied: a list item with the text and a
// 复制 button (where the clipboard is refused, a page opened from its
// folder or an old browser, the button selects the text to copy instead).
// copied: what goes to the clipboard, the text itself unless told.
export function copy_line(document, text, copied = text, element = "li") {
    const item = document.createElement(element);
    const words = document.createElement("span");
    words.textContent = text;
    const copy = document.createElement("button");
    copy.type = "button";
    copy.textContent = "复制";
    copy.setAttribute("aria-label", `复制：${text}`);
    copy.onclick = () => {
        const select = () => document.getSelection()?.selectAllChildren(words);
        (navigator.clipboard?.writeText(copied) ?? Promise.reject()).catch(select);
    };
    item.append(words, " ", copy);
    return item;
}
