#include "tools/cfxpack/pack/default_pack.h"

#include "tools/cfxpack/art/pictures.h"

std::vector<PlaylistEntryText> default_playlist() {
    // One style for each entry, so that all twenty styles turn up in the show; the styles that
    // break a picture up most go to the pictures that are textures already.
    const int32_t styles[] = {19, 9, 15, 12, 13, 4, 5,  16, 18, 10,
                              3,  1, 20, 11, 6,  2, 14, 17, 7,  8};
    // Four pictures come back at another width, which moves them into another size class.
    struct Again {
        int32_t picture, width;
    };
    const Again again[] = {{1, 640}, {4, 400}, {6, 1200}, {8, 800}};
    std::vector<PlaylistEntryText> entries;
    int32_t pictures = int32_t(picture_recipes().size());
    for (int32_t k = 1; k <= pictures + 4; ++k) {
        PlaylistEntryText entry;
        entry.number = k;
        entry.style = styles[(k - 1) % 20];
        entry.picture = k <= pictures ? k : again[k - pictures - 1].picture;
        entry.width = k <= pictures ? 0 : again[k - pictures - 1].width;
        // Three Transform Library items in turn; the library wraps numbers beyond its end.
        entry.items = {(k - 1) % 4, k % 4, (k + 1) % 4};
        entries.push_back(entry);
    }
    return entries;
}

SuperCfgText default_supercfg() {
    SuperCfgText record;
    record.lastrec = int32_t(default_playlist().size());
    return record;
}
