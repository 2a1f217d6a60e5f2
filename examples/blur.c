/* Blurs a picture with the library quorblend, in C:
       blur-c INPUT OUTPUT RADIUS_X RADIUS_Y
   INPUT is a binary PGM (P5: grey), PPM (P6: RGB) or PAM (P7: 1, 3 or 4 bytes a pixel) of
   8-bit samples, without comments; OUTPUT gets the blurred picture in the same format. */
#include <quorblend/quorblend.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(int argc, char** argv) {
    char magic[3] = "", key[16] = "", tuple_type[32] = "";
    int width = 0, height = 0, depth = 0, maxval = 0, status;
    size_t size;
    unsigned char* pixels;
    quorblend_image image;
    FILE *in, *out;

    if (argc != 5) {
        fprintf(stderr, "usage: %s INPUT OUTPUT RADIUS_X RADIUS_Y\n", argv[0]);
        return 2;
    }
    in = fopen(argv[1], "rb");
    if (in == NULL || fscanf(in, "%2s", magic) != 1) {
        perror(argv[1]);
        return 1;
    }
    if (strcmp(magic, "P5") == 0 || strcmp(magic, "P6") == 0) {
        if (fscanf(in, "%d %d %d", &width, &height, &maxval) != 3) {
            maxval = 0;
        }
        depth = magic[1] == '5' ? 1 : 3;
    } else if (strcmp(magic, "P7") == 0) {
        while (fscanf(in, "%15s", key) == 1 && strcmp(key, "ENDHDR") != 0) {
            int* field = strcmp(key, "WIDTH") == 0    ? &width
                         : strcmp(key, "HEIGHT") == 0 ? &height
                         : strcmp(key, "DEPTH") == 0  ? &depth
                         : strcmp(key, "MAXVAL") == 0 ? &maxval
                                                      : NULL;
            if (field != NULL ? fscanf(in, "%d", field) != 1
                              : fscanf(in, "%31s", tuple_type) != 1) {
                break;
            }
        }
    }
    fgetc(in); /* the one white-space character before the pixels */
    size = (size_t)width * height * depth;
    pixels = malloc(size ? size : 1);
    if (maxval != 255 || width <= 0 || height <= 0 || pixels == NULL ||
        fread(pixels, 1, size, in) != size) {
        fprintf(stderr, "%s: not a picture of 8-bit samples this program reads\n", argv[1]);
        return 1;
    }
    fclose(in);

    /* The picture's rows lie one after the other: the stride is a row of pixels. */
    image.pixels = pixels;
    image.width = width;
    image.height = height;
    image.stride = width * depth;
    image.bytes_per_pixel = depth;
    status = quorblend_box_blur(image, atoi(argv[3]), atoi(argv[4]));
    if (status != QUORBLEND_OK) {
        fprintf(stderr, "quorblend %s: %s\n", quorblend_version_string(),
                quorblend_status_text(status));
        return 1;
    }

    out = fopen(argv[2], "wb");
    if (out == NULL) {
        perror(argv[2]);
        return 1;
    }
    if (magic[1] == '7') {
        fprintf(out, "P7\nWIDTH %d\nHEIGHT %d\nDEPTH %d\nMAXVAL 255\nTUPLTYPE %s\nENDHDR\n", width,
                height, depth, tuple_type);
    } else {
        fprintf(out, "%s\n%d %d\n255\n", magic, width, height);
    }
    status = fwrite(pixels, 1, size, out) == size;
    free(pixels);
    return fclose(out) == 0 && status ? 0 : 1;
}
