// A WebAssembly module's bytes from the text its script carries them in:
// base64 (bundle-page.mjs), decoded by the browser itself where it can
// (Uint8Array.fromBase64), else through atob, a byte at a time.
export function module_bytes(base64) {
    if (typeof Uint8Array.fromBase64 === "function") {
        return Uint8Array.fromBase64(base64);
    }
    const binary = atob(base64);
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; ++i) {
        bytes[i] = binary.charCodeAt(i);
    }
    return bytes;
}
