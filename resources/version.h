// The versions of the release and of each plug-in, in one place: the resource
// scripts take the plug-ins' texts and numbers from here, and tools/package.sh
// names the release zip after KQ_RELEASE_VERSION. Keep each value on one line.
#ifndef KQ_RESOURCES_VERSION_H
#define KQ_RESOURCES_VERSION_H

#define KQ_RELEASE_VERSION "1.0.0"

#define KQ_FILE_PRODUCT_TEXT       "KQ-File Plugin 3.1"
#define KQ_FILE_FILE_VERSION       3,1,0,6
#define KQ_FILE_FILE_VERSION_TEXT  "3, 1, 0, 6"
#define KQ_FILE_PRODUCT_VERSION    3,1,0,0
#define KQ_FILE_PRODUCT_VERSION_TEXT "3, 1, 0, 0"

#define KQ_CALENDAR_PRODUCT_TEXT       "KQ-Calendar Plugin 1.5"
#define KQ_CALENDAR_FILE_VERSION       1,5,5,0
#define KQ_CALENDAR_FILE_VERSION_TEXT  "1, 5, 5, 0"
#define KQ_CALENDAR_PRODUCT_VERSION    1,5,5,0
#define KQ_CALENDAR_PRODUCT_VERSION_TEXT "1, 5, 5, 0"

#define KQ_URL_PRODUCT_TEXT       "KQ-URL Plugin 2.0"
#define KQ_URL_FILE_VERSION       2,0,0,1
#define KQ_URL_FILE_VERSION_TEXT  "2.0"
#define KQ_URL_PRODUCT_VERSION    2,0,0,1
#define KQ_URL_PRODUCT_VERSION_TEXT "2, 0, 0, 1"

#endif
