# Who puts out the release files. Every file of a release takes these
# values from here: the window's caption and its home page button, the
# version resources of the Windows programs, the installer and its entry in
# "Apps and features", the Debian package's control and copyright files,
# the AppStream metainfo and the third-party notices.
#
# The values below are neutral placeholders for development and test
# builds. A publisher puts in their own and commits them, so that the
# source file of the release holds them too; scripts/package.sh --publish
# refuses to build while one of them is still a placeholder.
# cmake/PelkPublisher.cmake checks them (docs/releasing.md).

# The publisher's name: after the window's caption, the maker of the
# Windows programs, the installer's publisher, the Debian maintainer.
# Letters of any script and punctuation, escaped where they land (a name
# with a comma is quoted in the Maintainer field); no double quotes,
# backslashes, dollar signs, semicolons or control characters.
set(PELK_PUBLISHER_NAME "PelkDev")

# The addresses and the AppStream id below must be in a domain of the
# publisher's: --publish refuses the reserved ones (.test, .example,
# .invalid, .localhost, .local, .localdomain, example.com/.net/.org).

# An e-mail address that reaches the publisher, for the Debian package and
# for the offer of the C library's source in the static pelk-split.
set(PELK_PUBLISHER_EMAIL "pelk@pelk.example.org")

# The home page, http:// or https://, with a path and no query: the
# window's home page button opens it with "?from=Pelk".
set(PELK_PUBLISHER_HOME_PAGE "https://pelk.example.org/")

# The window's AppStream id, a domain of the publisher turned round and
# "pelk": it names the metainfo file that software centres read.
set(PELK_APPSTREAM_ID "org.example.pelk")
