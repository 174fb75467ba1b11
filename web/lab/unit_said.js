// What a field where a unit is typed says of it, at once, under the field:
// the lab's unit_said (src/lab/unit.h), "单位：毫米（10⁻³ m）", or why the
// lab cannot read it (未识别的单位：“…”，不作换算。), nothing for an empty
// unit. An unknown unit is said here, once, where it is typed; the lines
// that use it keep it as typed. Any panel's unit field takes it: the lab
// panel's 单位, the paired readings' x and y units, a formula's 单位.

// The text said of a unit, from unit_said's answer ({said, fault}).
export const unit_said_text = (answer) => (answer.fault !== "" ? answer.fault : answer.said);

// The note under a unit's field (note: its element) for the unit as typed,
// by the lab's functions f: shown with what is said, hidden when nothing is.
export function say_unit(note, f, unit) {
    const text = unit_said_text(f.unit_said({unit}));
    if (note.textContent !== text) {
        note.textContent = text;
    }
    note.hidden = text === "";
}
