/*
 * Hands out small integer ids for shader property names, kept in a map for lookup by name and a
 * vector for lookup by id.
 */
#include "platform/scene/Graphics.h"

namespace vr {

int PropertyIds::id(const std::string& name) {
    auto it = ids.find(name);
    if (it != ids.end()) return it->second;
    // Ids start at 1, leaving 0 for "no property"; id 1 is names[0].
    const int id = int(names.size()) + 1;
    ids.emplace(name, id);
    names.push_back(name);
    return id;
}

int PropertyIds::find(const std::string& name) const {
    auto it = ids.find(name);
    return it == ids.end() ? 0 : it->second;
}

const std::string& PropertyIds::name(int id) const {
    static const std::string none;
    return id >= 1 && size_t(id) <= names.size() ? names[size_t(id) - 1] : none;
}

}  // namespace vr
