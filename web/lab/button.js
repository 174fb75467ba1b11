// A button of the lab's panels and pictures: a plain button (never a
// form's submit) with its label, its action on a click.
export function button_of(document, label, action) {
    const made = document.createElement("button");
    made.type = "button";
    made.textContent = label;
    made.onclick = action;
    return made;
}
