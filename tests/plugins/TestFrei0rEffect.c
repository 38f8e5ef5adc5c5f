/* frei0r effects for the compositions tests, one library per definition:
 *
 *   ZV_TEST_FILTER      "Test Filter": every parameter type, two positions.
 *                       Inverts colour while "Invert" is set, reads each pixel
 *                       "Shift" × 8 pixels to its right, clears red while
 *                       "Clear Red" is set; "Size" reports the frame size.
 *   ZV_TEST_RGBA        the same in red, green, blue, alpha order.
 *   ZV_TEST_SOURCE      "Test Source": opaque grey of "Level".
 *   ZV_TEST_MIXER       "Test Mixer": the first frame left of the middle, the second right of it.
 *   ZV_TEST_MIXER3      "Test Mixer3": a mixer of three.
 *   ZV_TEST_FAULTS      "Test Faults": crashes or hangs in its update when asked.
 *   ZV_TEST_NO_NAME     a filter without a name.
 *   ZV_TEST_OFF_CENTRE  "Test Off Centre": "Test Filter" with its centre at (1.7, 0.3).
 *   ZV_TEST_PLAIN       "Test Plain": an inverter without parameters.
 * and the self-descriptions that must be skipped: ZV_TEST_NO_UPDATE,
 * ZV_TEST_UNKNOWN_TYPE, ZV_TEST_UNKNOWN_MODEL, ZV_TEST_NEWER_VERSION,
 * ZV_TEST_TOO_MANY_PARAMETERS, ZV_TEST_CRASH_DESCRIBING, ZV_TEST_HANG_DESCRIBING. */

#include <frei0r.h>

#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#if defined(ZV_TEST_RGBA) || defined(ZV_TEST_OFF_CENTRE)
#define ZV_TEST_FILTER
#endif

/* Builds one small frei0r plug-in per library; the build definitions pick its parameter table, its
   self-description and its update function. A host reads the description and the table, constructs
   an instance for one frame size, moves values in and out by parameter index, and then asks for
   frames. Everything an instance knows lives in one calloc'd struct that carries the fields of all
   variants, so set, get and update share the same layout. The order of each parameter table is
   tied to the address lookup behind set and get, and the two must change together. */
typedef struct {
    unsigned int width;
    unsigned int height;
    double invert;
    double shift;
    double clearRed;
    f0r_param_color_t tint;
    f0r_param_position_t centre;
    f0r_param_position_t corner;
    char label[64];
    double level;
    double crash;
    double hang;
} instance_t;

#if defined(ZV_TEST_FILTER)
/* A parameter's index is its place in this table. parameterAddress lists the fields in the same
   order, so an entry added or moved here must be added or moved there too. */
enum { PARAMETER_COUNT = 7 };
static const f0r_param_info_t parameters[PARAMETER_COUNT] = {
    {"Invert", F0R_PARAM_BOOL, "invert colour"}, {"Shift", F0R_PARAM_DOUBLE, "read to the right"},
    {"Tint", F0R_PARAM_COLOR, 0},                {"Centre", F0R_PARAM_POSITION, 0},
    {"Corner", F0R_PARAM_POSITION, 0},           {"Size", F0R_PARAM_STRING, "frame size"},
    {"Clear Red", F0R_PARAM_BOOL, 0}};
#elif defined(ZV_TEST_SOURCE)
enum { PARAMETER_COUNT = 1 };
static const f0r_param_info_t parameters[PARAMETER_COUNT] = {{"Level", F0R_PARAM_DOUBLE, 0}};
#elif defined(ZV_TEST_FAULTS)
enum { PARAMETER_COUNT = 2 };
static const f0r_param_info_t parameters[PARAMETER_COUNT] = {{"Crash", F0R_PARAM_BOOL, 0},
                                                              {"Hang", F0R_PARAM_BOOL, 0}};
#elif defined(ZV_TEST_PLAIN)
/* C has no arrays of length zero, so the table keeps one entry that the count leaves out. */
enum { PARAMETER_COUNT = 0 };
/* Never read: the effect reports no parameter. */
static const f0r_param_info_t parameters[1] = {{"None", F0R_PARAM_DOUBLE, 0}};
#else
/* Used by the mixers, "Test No Name" style filters and the odd self-descriptions. "Amount" has no
   field of its own and is kept in `shift`. */
enum { PARAMETER_COUNT = 1 };
static const f0r_param_info_t parameters[PARAMETER_COUNT] = {{"Amount", F0R_PARAM_DOUBLE, 0}};
#endif

int f0r_init(void) { return 1; }
void f0r_deinit(void) {}

void f0r_get_plugin_info(f0r_plugin_info_t* info)
{
#if defined(ZV_TEST_CRASH_DESCRIBING)
    /* Raised before `info` is touched, so the host gets no part of a description. */
    raise(SIGSEGV);
#elif defined(ZV_TEST_HANG_DESCRIBING)
    /* The volatile read on every turn keeps the compiler from assuming that the loop ends and
       dropping it. */
    for (volatile int forever = 1; forever;) {
    }
#endif
    /* Fields that no branch sets stay zero. The assignments that follow describe a valid BGRA
       filter, and each variant then overrides only what differs. */
    memset(info, 0, sizeof(*info));
    info->name = "Test Effect";
    info->author = "Zanvora tests";
    info->plugin_type = F0R_PLUGIN_TYPE_FILTER;
    info->color_model = F0R_COLOR_MODEL_BGRA8888;
    info->frei0r_version = FREI0R_MAJOR_VERSION;
    info->major_version = 1;
    info->minor_version = 2;
    info->num_params = PARAMETER_COUNT;
    info->explanation = "for tests";
#if defined(ZV_TEST_RGBA)
    /* The RGBA and off-centre builds define ZV_TEST_FILTER as well, so they have to be tested
       before it. The other way round, both would be named "Test Filter" and the RGBA build would
       report BGRA. */
    info->name = "Test Filter RGBA";
    info->color_model = F0R_COLOR_MODEL_RGBA8888;
#elif defined(ZV_TEST_OFF_CENTRE)
    info->name = "Test Off Centre";
#elif defined(ZV_TEST_PLAIN)
    info->name = "Test Plain";
#elif defined(ZV_TEST_FILTER)
    info->name = "Test Filter";
#elif defined(ZV_TEST_SOURCE)
    info->name = "Test Source";
    info->plugin_type = F0R_PLUGIN_TYPE_SOURCE;
    /* The three colour bytes of a grey are equal, so the pixels read the same in red-first and
       blue-first order. */
    info->color_model = F0R_COLOR_MODEL_PACKED32;
#elif defined(ZV_TEST_MIXER)
    info->name = "Test Mixer";
    info->plugin_type = F0R_PLUGIN_TYPE_MIXER2;
#elif defined(ZV_TEST_MIXER3)
    info->name = "Test Mixer3";
    info->plugin_type = F0R_PLUGIN_TYPE_MIXER3;
#elif defined(ZV_TEST_FAULTS)
    info->name = "Test Faults";
#elif defined(ZV_TEST_NO_NAME)
    info->name = 0;
#elif defined(ZV_TEST_UNKNOWN_TYPE)
    info->plugin_type = 7;
#elif defined(ZV_TEST_UNKNOWN_MODEL)
    info->color_model = 9;
#elif defined(ZV_TEST_NEWER_VERSION)
    info->frei0r_version = 2;
#elif defined(ZV_TEST_TOO_MANY_PARAMETERS)
    /* The table still has one entry. f0r_get_param_info answers indices 1 to 256 with entry 0, so
       a host that does ask for them reads valid memory. */
    info->num_params = 257;
#endif
}

/* An index at or past the count falls back to entry 0 instead of reading beyond the table. */
void f0r_get_param_info(f0r_param_info_t* info, int index)
{
    *info = parameters[index < PARAMETER_COUNT ? index : 0];
}

f0r_instance_t f0r_construct(unsigned int width, unsigned int height)
{
    /* calloc leaves shift, clearRed, crash and hang at 0, which means off. */
    instance_t* instance = calloc(1, sizeof(instance_t));
    instance->width = width;
    instance->height = height;
    /* Inversion is on from the start. A build without an "Invert" parameter, such as "Test Plain",
       therefore inverts for good. */
    instance->invert = 1;
    instance->tint = (f0r_param_color_t){0.25f, 0.5f, 0.75f};
#if defined(ZV_TEST_OFF_CENTRE)
    /* An x of 1.7 lies outside 0 to 1, unlike the other default positions. */
    instance->centre = (f0r_param_position_t){1.7, 0.3};
#else
    instance->centre = (f0r_param_position_t){0.5, 0.5};
#endif
    instance->corner = (f0r_param_position_t){0.1, 0.2};
    /* A 640 by 480 instance starts with "640x480". Two 32-bit numbers, the x and the terminator
       need 22 bytes at most, well within the 64. */
    snprintf(instance->label, sizeof(instance->label), "%ux%u", width, height);
    instance->level = 0.5;
    return instance;
}

void f0r_destruct(f0r_instance_t instance) { free(instance); }

static void* parameterAddress(instance_t* instance, int index)
{
#if defined(ZV_TEST_FILTER)
    /* The label's entry only holds its place, since set and get deal with strings before they come
       here. Without it "Clear Red", index 6, would be off by one. */
    void* addresses[PARAMETER_COUNT] = {&instance->invert, &instance->shift,  &instance->tint,    &instance->centre,
                                        &instance->corner, instance->label, &instance->clearRed};
    return addresses[index];
#elif defined(ZV_TEST_SOURCE)
    return &instance->level;
#elif defined(ZV_TEST_FAULTS)
    return index == 0 ? (void*)&instance->crash : (void*)&instance->hang;
#else
    /* "Amount" therefore moves the picture in the builds that run the filter loop: 0.25 reads 2
       pixels to the right. */
    return &instance->shift;
#endif
}

/* Gives the bytes to copy for one value. frei0r passes booleans as doubles, so they share the
   default case; strings never reach this function because both callers return first. */
static size_t parameterSize(int index)
{
    switch (parameters[index].type) {
    case F0R_PARAM_COLOR:
        return sizeof(f0r_param_color_t);
    case F0R_PARAM_POSITION:
        return sizeof(f0r_param_position_t);
    default:
        return sizeof(double);
    }
}

void f0r_set_param_value(f0r_instance_t instance, f0r_param_t param, int index)
{
    instance_t* self = instance;
    if (parameters[index].type == F0R_PARAM_STRING) {
        /* For a string, `param` points at a char pointer. The text is copied and cut to 63
           characters, so the caller's string need not outlive the call. */
        snprintf(self->label, sizeof(self->label), "%s", *(char**)param);
        return;
    }
    memcpy(parameterAddress(self, index), param, parameterSize(index));
}

/* Copies the value out, except for a string: there the caller receives a pointer into the
   instance. It must not be freed, it changes with the next set, and it ends with f0r_destruct. */
void f0r_get_param_value(f0r_instance_t instance, f0r_param_t param, int index)
{
    instance_t* self = instance;
    if (parameters[index].type == F0R_PARAM_STRING) {
        *(char**)param = self->label;
        return;
    }
    memcpy(param, parameterAddress(self, index), parameterSize(index));
}

#if !defined(ZV_TEST_NO_UPDATE)
void f0r_update(f0r_instance_t instance, double time, const uint32_t* inframe, uint32_t* outframe)
{
    instance_t* self = instance;
    (void)time;
#if defined(ZV_TEST_FAULTS)
    /* Booleans arrive as doubles, so 0.5 and above counts as set. The check comes before any pixel
       is written. */
    if (self->crash >= 0.5)
        raise(SIGSEGV);
    while (self->hang >= 0.5) {
    }
#endif
#if defined(ZV_TEST_SOURCE)
    /* Rounds to the nearest byte: level 0.5 gives 128, and the pixel becomes 0xff808080. */
    const uint32_t grey = (uint32_t)(self->level * 255 + 0.5);
    for (unsigned int i = 0; i < self->width * self->height; ++i)
        outframe[i] = grey | grey << 8 | grey << 16 | 0xffu << 24;
#else
#if defined(ZV_TEST_RGBA)
    /* On a little-endian machine the first byte in memory is the lowest of the word, so red is
       bits 0 to 7 in RGBA order and bits 16 to 23 in BGRA order. */
    const uint32_t red = 0xffu;
#else
    const uint32_t red = 0xffu << 16;
#endif
    const unsigned int shift = (unsigned int)(self->shift * 8 + 0.5);
    for (unsigned int y = 0; y < self->height; ++y) {
        for (unsigned int x = 0; x < self->width; ++x) {
            /* Past the right edge the last column repeats: at width 10 and shift 8, x = 5 reads
               column 9. */
            const unsigned int from = x + shift < self->width ? x + shift : self->width - 1;
            uint32_t pixel = inframe[y * self->width + from];
            /* Flips the three colour bytes and keeps alpha, which is the top byte in both orders:
               0xff204060 becomes 0xffdfbf9f. */
            if (self->invert >= 0.5)
                pixel ^= 0x00ffffffu;
            /* Done after the inversion so that red ends at 0. Before it, the inversion would turn
               the cleared red into 255. */
            if (self->clearRed >= 0.5)
                pixel &= ~red;
            outframe[y * self->width + x] = pixel;
        }
    }
#endif
}
#endif

#if defined(ZV_TEST_MIXER) || defined(ZV_TEST_MIXER3)
/* The entry frei0r hosts call for mixers in place of f0r_update. The third frame is never read,
   even by the mixer of three. */
void f0r_update2(f0r_instance_t instance, double time, const uint32_t* inframe1, const uint32_t* inframe2,
                 const uint32_t* inframe3, uint32_t* outframe)
{
    instance_t* self = instance;
    (void)time;
    (void)inframe3;
    for (unsigned int y = 0; y < self->height; ++y) {
        for (unsigned int x = 0; x < self->width; ++x) {
            const unsigned int i = y * self->width + x;
            /* The halving drops the remainder: at width 5, columns 0 and 1 come from the first
               frame and 2 to 4 from the second. */
            outframe[i] = x < self->width / 2 ? inframe1[i] : inframe2[i];
        }
    }
}
#endif
