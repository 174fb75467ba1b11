// The kept runs' records as plain values (kept_runs.js keeps and reads
// them): which record is a run, an earlier version's run as a run of its
// own, which runs are offered and in what order, a tab's last finished run
// as it is read back, and the lines the offer shows for each run. No DOM,
// no storage.

// A run's record as storage gave it (JSON, or null): the record, or null
// when it holds no lines.
export const run_record = (record) => (Array.isArray(record?.input) && record.input.length > 0 ? record : null);

// A name for a new run: its time and a few random letters (random: in [0, 1)).
export const new_run_id = (now, random) => `${now.toString(36)}-${random.toString(36).slice(2, 8)}`;

// An earlier version's one run (old: its record, or null), kept at time
// now: {key, record}, where it goes as a run of its own, or null when
// there is none to keep.
export function earlier_run(old, now, prefix) {
    return run_record(old) === null ? null
                                    : {key: prefix + now.toString(36), record: {started: now, updated: now, input: old.input}};
}

// The runs to offer, newest first: found ({id, started, updated, input}
// each) but those whose lock another tab holds (busy: the names of the
// locks held; each run's lock is prefix + id).
export const offered_runs = (found, busy, prefix) =>
    found.filter((record) => !busy.has(prefix + record.id)).sort((a, b) => (b.updated ?? 0) - (a.updated ?? 0));

// A tab's last finished run as read back (record, settings: as storage
// gave them): {input, settings, removed}, or null when either is not what
// was kept.
export function finished_run(record, settings) {
    return Array.isArray(record?.input) && typeof settings?.key === "string"
        ? {input: record.input, settings, removed: record.removed ?? null} : null;
}

// A kept run as the offer shows it: when it was last typed into, and its
// first lines.
export function offer_text(record) {
    const when = new Date(record.updated ?? record.started ?? 0).toLocaleString("zh-CN", {
        month: "numeric", day: "numeric", hour: "2-digit", minute: "2-digit",
    });
    const lines = record.input.filter((text) => text !== null).map((text) => text.trim()).filter((t) => t !== "");
    const first = lines.slice(0, 4).join("，");
    return `${when}：${first}${lines.length > 4 ? "……" : ""}（共 ${lines.length} 行）`;
}

// The offer's row of a kept run: its text and its two buttons' labels.
export function offer_row(record) {
    const text = offer_text(record);
    return {text, go_on: `继续这次测量：${text}`, discard: `删除这次测量：${text}`};
}
