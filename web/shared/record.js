// The records that the page and the program's modules exchange in a
// module's memory (src/page/record.h): a row of 8-byte slots, the first a
// text that lists the fields ("name:kind ..."), then one slot per field.
// read_record reads an answer; write_record writes a call's arguments.
// A record read is an object that throws when a field it does not have is
// read, so that a name misspelt in the page fails at once.

const decoder = new TextDecoder();
const encoder = new TextEncoder();
const field_lists = new Map(); // a list's text -> [[name, kind], ...]

// A list's text as [[name, kind], ...].
export function fields_of(list) {
    if (!field_lists.has(list)) {
        field_lists.set(list, list === "" ? [] : list.split(" ").map((field) => field.split(":")));
    }
    return field_lists.get(list);
}

// The record's fields as an object that refuses to read any other (but
// "then", which await asks of any value, and "toJSON").
function strict(record, what) {
    return new Proxy(record, {
        get(target, name, receiver) {
            if (typeof name === "string" && !(name in target) && name !== "then" && name !== "toJSON") {
                throw new Error(`${what} has no field ${name}`);
            }
            return Reflect.get(target, name, receiver);
        },
        set(target, name) {
            throw new Error(`${what} is read only: ${String(name)}`);
        },
    });
}

// A record the program answers with, at `at` in its memory (null at 0),
// copied out; choices: the contract's named values ({kind: [name, ...]}),
// for the fields of a choice's kind.
export function read_record(memory, at, choices = {}) {
    if (at === 0) {
        return null;
    }
    const view = new DataView(memory.buffer);
    const bytes = new Uint8Array(memory.buffer);
    const text = (slot) => {
        const from = view.getUint32(slot, true);
        return decoder.decode(bytes.subarray(from, from + view.getUint32(slot + 4, true)));
    };
    const list = text(at);
    const record = {};
    fields_of(list).forEach(([name, kind], i) => {
        const slot = at + 8 * (i + 1);
        if (kind === "text") {
            record[name] = text(slot);
        } else if (kind === "number") {
            record[name] = view.getFloat64(slot, true);
        } else if (kind === "whole") {
            record[name] = view.getBigInt64(slot, true);
        } else if (kind === "flag") {
            record[name] = view.getUint32(slot, true) !== 0;
        } else if (kind === "doubles") {
            const from = view.getUint32(slot, true);
            record[name] = new Float64Array(memory.buffer.slice(from, from + 8 * view.getUint32(slot + 4, true)));
        } else if (kind === "records") {
            const rows = [];
            for (let k = 0, row = view.getUint32(slot, true); k < view.getUint32(slot + 4, true); ++k) {
                rows.push(read_record(memory, row, choices));
                row += 8 * (1 + fields_of(text(row)).length);
            }
            record[name] = rows;
        } else if (choices[kind] !== undefined) {
            record[name] = choices[kind][view.getUint32(slot, true)];
        } else {
            throw new Error(`a record's field of an unknown kind: ${name}:${kind}`);
        }
    });
    return strict(record, `the record (${list})`);
}

// The bytes of a call's arguments: the record of `list` with `values`
// (an object with exactly those fields), laid out from address 0 of a room
// of their own; contract: {choices, argument_records} for the kinds beyond
// the plain ones. {bytes, pointers}: the bytes, and where they hold an
// address (to which the room's own address is added).
function lay_out(list, values, contract, what) {
    let size = 0;
    const writes = [];
    const pointers = [];
    const reserve = (count, align) => {
        size = Math.ceil(size / align) * align;
        const at = size;
        size += count;
        return at;
    };
    const address = (slot, at, count) => {
        writes.push(["u32", slot, at], ["u32", slot + 4, count]);
        pointers.push(slot);
    };
    const put_bytes = (slot, bytes) => {
        const at = reserve(bytes.length, 1);
        writes.push(["bytes", at, bytes]);
        address(slot, at, bytes.length);
    };
    const record = (list, values, what) => {
        const fields = fields_of(list);
        const at = reserve(8 * (1 + fields.length), 8);
        return {at, fill: () => fill(at, list, fields, values, what)};
    };
    const fill = (at, list, fields, values, what) => {
        const names = new Set(fields.map(([name]) => name));
        for (const name of Object.keys(values)) {
            if (!names.has(name)) {
                throw new Error(`${what} takes no argument ${name}`);
            }
        }
        put_bytes(at, encoder.encode(list));
        fields.forEach(([name, kind], i) => {
            const slot = at + 8 * (i + 1);
            const value = values[name];
            if (value === undefined) {
                throw new Error(`${what}: the argument ${name} is missing`);
            }
            if (kind === "text") {
                put_bytes(slot, encoder.encode(String(value)));
            } else if (kind === "number") {
                writes.push(["f64", slot, Number(value)]);
            } else if (kind === "whole") {
                writes.push(["i64", slot, BigInt(value)]);
            } else if (kind === "flag") {
                writes.push(["u32", slot, value ? 1 : 0], ["u32", slot + 4, 0]);
            } else if (kind === "doubles") {
                const from = reserve(8 * value.length, 8);
                writes.push(["f64s", from, value]);
                address(slot, from, value.length);
            } else if (kind.endsWith("_records") && contract.argument_records[kind.slice(0, -8)] !== undefined) {
                const element = contract.argument_records[kind.slice(0, -8)];
                const rows = value.map((row) => record(element, row, `${what} (${name})`));
                address(slot, rows.length > 0 ? rows[0].at : 0, rows.length);
                rows.forEach((row) => row.fill());
            } else if (contract.choices[kind] !== undefined) {
                const index = contract.choices[kind].indexOf(value);
                if (index < 0) {
                    throw new Error(`${what}: ${name} is one of ${contract.choices[kind].join(" ")}, not ${value}`);
                }
                writes.push(["u32", slot, index], ["u32", slot + 4, 0]);
            } else {
                throw new Error(`${what}: an argument of an unknown kind: ${name}:${kind}`);
            }
        });
    };
    record(list, values, what).fill();
    const bytes = new Uint8Array(size);
    const view = new DataView(bytes.buffer);
    for (const [kind, at, value] of writes) {
        if (kind === "u32") {
            view.setUint32(at, value, true);
        } else if (kind === "f64") {
            view.setFloat64(at, value, true);
        } else if (kind === "i64") {
            view.setBigInt64(at, value, true);
        } else if (kind === "f64s") {
            for (let k = 0; k < value.length; ++k) {
                view.setFloat64(at + 8 * k, value[k], true);
            }
        } else {
            bytes.set(value, at);
        }
    }
    return {bytes, pointers};
}

// Writes a call's arguments into the room room(size) makes in the module's
// memory (its address, 0 when there is none): the record's address, or 0
// when there is no room. Throws when values lack a field of the list or
// have one it does not name, or a choice is not one of its named values.
export function write_record(memory, room, list, values, contract, what) {
    const {bytes, pointers} = lay_out(list, values, contract, what);
    const base = room(Math.max(bytes.length, 8));
    if (base === 0) {
        return 0;
    }
    if (base % 8 !== 0) {
        throw new Error(`${what}: the module's room for arguments is not aligned`);
    }
    const view = new DataView(bytes.buffer);
    for (const slot of pointers) {
        view.setUint32(slot, view.getUint32(slot, true) + base, true);
    }
    new Uint8Array(memory.buffer).set(bytes, base);
    return base;
}
