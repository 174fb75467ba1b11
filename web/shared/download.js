// A file the browser downloads: the transcript, the picture, the report;
// and the typed text such a file may hold.
export function save(document, blob, name) {
    const link = document.createElement("a");
    link.href = URL.createObjectURL(blob);
    link.download = name;
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
}

// A text typed or pasted (a unit, a symbol, Δ仪, a formula), as a saved
// picture or report writes it on one line: without the control characters
// (C0 and C1, DEL; a tab or a line end stands as a space), which have no
// glyph, which XML cannot hold (an SVG with one does not parse, and no PNG
// can be made from it) and on which a spreadsheet may act; without an
// unpaired surrogate or U+FFFE and U+FFFF, which no file can encode. Every
// other character stays as typed.
const no_glyph = /[\0-\x08\x0b\x0c\x0e-\x1f\x7f-\x9f\ufffe\uffff]|[\ud800-\udbff](?![\udc00-\udfff])|(?<![\ud800-\udbff])[\udc00-\udfff]/g;

export function printable(text) {
    return String(text).replace(/[\t\n\r]/g, " ").replace(no_glyph, "");
}
