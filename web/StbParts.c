/* The browser build has no libstb to link: the two stb parts the game uses are compiled here
   from the same headers. */
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>
