// editor_flags.h - what an editor changed in the task it edited, for the action that saves it.
#pragma once

#include <cstdint>

namespace bravik::editing {

// The flags only grow during an editor's run. After Done the caller reads them masked with
// kResultMask: NameChanged means the model holds a new name (rename or re-create the file),
// FieldsChanged that the document changed and must be saved.
class EditorFlags {
public:
    enum Flag : std::uint32_t { NameChanged = 1, FieldsChanged = 2, SchedulesChanged = 4 };
    static constexpr std::uint32_t kResultMask = NameChanged | FieldsChanged;

    constexpr EditorFlags() = default;
    constexpr explicit EditorFlags(std::uint32_t bits) : m_bits(bits) {}

    constexpr bool has(Flag flag) const { return (m_bits & flag) != 0; }
    constexpr void add(Flag flag) { m_bits |= flag; }
    constexpr std::uint32_t bits() const { return m_bits; }
    // The flags the caller acts on after Done.
    constexpr EditorFlags result() const { return EditorFlags(m_bits & kResultMask); }

    friend constexpr bool operator==(EditorFlags, EditorFlags) = default;

private:
    std::uint32_t m_bits = 0;
};

}  // namespace bravik::editing
