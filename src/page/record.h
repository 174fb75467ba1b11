// How the page and the program's modules talk: each answer, and each
// call's arguments, is a record in the module's memory, and every record
// begins with the list of its fields, so that one function of the page
// (read_record, in web/shared/record.js) reads every kind of record, one
// (write_record) writes the arguments, and each field is named once, here
// in C++. A record is a row of 8-byte slots: first a text, the list
// "name:kind name:kind ...", then one slot per field, by its kind:
//   text     its UTF-8 bytes: their address and their count (32 bits each)
//   number   a double
//   whole    a signed 64-bit integer
//   flag     0 or 1 (32 bits, then 32 unused)
//   doubles  an array of doubles: its address and its count
//   records  an array of records of one type, one after another: the first
//            one's address and their count (in arguments, the kind is
//            TYPE_records, TYPE a record type that the contract lists)
//   CHOICE   one of a choice's named values (the contract lists them): its
//            index among them (32 bits, then 32 unused)
// A record type is made from a list of its fields, field(name, kind) each:
//   #define TYPEA_EXAMPLE(field) field(mean, number) field(mean_text, text)
//   TYPEA_RECORD(example_record, TYPEA_EXAMPLE)
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

struct page_text {
    const char* data = nullptr;
    std::uint32_t size = 0;

    constexpr page_text() = default;
    constexpr page_text(std::string_view text) : data(text.data()), size(static_cast<std::uint32_t>(text.size())) {}
};

struct page_flag {
    std::uint32_t set = 0;
    std::uint32_t unused = 0;

    constexpr page_flag() = default;
    constexpr page_flag(bool on) : set(on ? 1u : 0u) {}
};

struct page_doubles {
    const double* data = nullptr;
    std::uint32_t count = 0;
};

struct page_records {
    const void* data = nullptr;
    std::uint32_t count = 0;
};

using page_number = double;
using page_whole = std::int64_t;

struct page_choice {
    std::uint32_t index = 0;
    std::uint32_t unused = 0;
};

static_assert(sizeof(page_text) == 8 && sizeof(page_flag) == 8 && sizeof(page_doubles) == 8 &&
                  sizeof(page_records) == 8 && sizeof(page_number) == 8 && sizeof(page_whole) == 8 &&
                  sizeof(page_choice) == 8,
              "a record's slots are 8 bytes (the page reads them so): build for wasm32");

// A slot's value that must be given: it has no default, so that an
// aggregate of them built with a field left out does not compile.
template <typename slot>
struct required {
    slot value;

    template <typename from>
    requires std::constructible_from<slot, from>
    constexpr required(from&& given) : value(std::forward<from>(given)) {}
};

#define TYPEA_RECORD_SLOT(name, kind) page_##kind name;
#define TYPEA_RECORD_NAME(name, kind) " " #name ":" #kind
#define TYPEA_RECORD_ONE(name, kind) +1
#define TYPEA_RECORD_REQUIRED(name, kind) required<page_##kind> name;
#define TYPEA_RECORD_WRITE(name, kind) record.name = name.value;

// Some of a record's fields, list(field) of them, every one of which must be
// given (by name, in the list's order: the build fails where one is left
// out): written into any record that has them by into().
#define TYPEA_PART(type, list)                \
    struct type {                             \
        list(TYPEA_RECORD_REQUIRED)           \
                                              \
            template <typename target>        \
            void into(target& record) const { \
            list(TYPEA_RECORD_WRITE)          \
        }                                     \
    };                                        \
    static_assert(sizeof(type) == 8 * (0 list(TYPEA_RECORD_ONE)), "a part has no padding")

// The record type `type` with the fields that list(field) names (its list of
// fields past the space in front), constant-initialized: an instance of
// the module that never runs has it too. type::of({.name = …, …}) is one
// built whole: every field given (type::all), or the build fails, so that
// a field added to a list cannot be left unwritten.
#define TYPEA_RECORD(type, list)                                          \
    struct type {                                                         \
        page_text fields = std::string_view(&list(TYPEA_RECORD_NAME)[1]); \
        list(TYPEA_RECORD_SLOT)                                           \
                                                                          \
            TYPEA_PART(all, list);                                        \
        static type of(const all& given) {                                \
            type record;                                                  \
            given.into(record);                                           \
            return record;                                                \
        }                                                                 \
    };                                                                    \
    static_assert(sizeof(type) == 8 * (1 list(TYPEA_RECORD_ONE)), "a record has no padding")

// A choice among named values, the slot kind `type`: its values, value(type,
// name) each, in the order of their indices, and their names (the contract
// lists them for the page).
//   #define TYPEA_SIDES(value, type) value(type, left) value(type, right)
//   TYPEA_CHOICE(side, TYPEA_SIDES)
#define TYPEA_CHOICE_VALUE(type, name) type::name,
#define TYPEA_CHOICE_NAME(type, name) " " #name
#define TYPEA_CHOICE(type, list)                                                                          \
    using page_##type = page_choice;                                                                      \
    inline constexpr type type##_values[] = {list(TYPEA_CHOICE_VALUE, type)};                             \
    inline constexpr std::string_view type##_names = std::string_view(&list(TYPEA_CHOICE_NAME, type)[1]); \
    static_assert(true, "")

// The value a choice's slot holds (the first, for an index beyond them).
template <typename type, std::size_t count>
type chosen(const page_choice& slot, const type (&values)[count]) {
    return values[slot.index < count ? slot.index : 0];
}

// The slot for one of a choice's values.
template <typename type, std::size_t count>
page_choice choice_of(type value, const type (&values)[count]) {
    for (std::uint32_t k = 0; k < count; ++k) {
        if (values[k] == value) {
            return {k};
        }
    }
    return {};
}

// A text slot's bytes.
inline std::string_view view(const page_text& text) {
    return text.data == nullptr ? std::string_view() : std::string_view(text.data, text.size);
}
